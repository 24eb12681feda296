/*
 * Gives the checkout and build folders, fixed at compile time by two macros, as standard and Qt
 * strings.
 */
#include "support/checkout_paths.h"

std::string SourceDir() {
    return KABUTO_SOURCE_DIR;
}

std::string BinaryDir() {
    return KABUTO_BINARY_DIR;
}

QString QSourceDir() {
    return QString::fromStdString(SourceDir());
}

QString QBinaryDir() {
    return QString::fromStdString(BinaryDir());
}
