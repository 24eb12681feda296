#pragma once

#include <QString>
#include <string>

// The checkout the tests were built from and its build folder. The two paths reach one source file
// only, never a test's compile line, so that a compiler cache serves the tests of every checkout.
std::string SourceDir();
std::string BinaryDir();
QString QSourceDir();
QString QBinaryDir();
