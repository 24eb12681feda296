#pragma once
// The lock file a copy of the program left when it died: it names a process of this machine
// that has ended, in the lines a copy writes into its lock.
#include <string>

// The number of a process that has ended.
int EndedProcess();
// Writes such a lock at path; a failure fails the test.
void LeaveStaleLock(const std::string& path);
