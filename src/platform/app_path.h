#pragma once
// The program's folder with a trailing "/": the prefix of every file of the program.
// It is the folder of the executable; tests point it at a temporary folder.
//
// Paths are the file system's own bytes, whatever their encoding: a folder unpacked from an
// archive of another system may be named in code page 932, which is not UTF-8.
#include <string>

class QString;

const std::string& AppPath();
void SetAppPath(const std::string& folder);
// Sets AppPath from the running executable's location, as the system names it.
void SetAppPathFromExecutable();

// The name under which Qt's file classes reach the file at path. Qt takes file names for
// UTF-8 and puts U+FFFD in place of any other bytes, which names another file: a path whose
// folder is named otherwise is reached through a descriptor held open on that folder.
QString QtFileName(const std::string& path);
