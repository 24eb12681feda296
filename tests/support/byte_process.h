#pragma once
// A program run with arguments passed as the bytes they are: QProcess takes its program and
// arguments as text, which loses a path named in another encoding than UTF-8.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct ByteRun {
    int exitCode = -1;  // -1 when it did not end by itself in time, or a signal ended it
    std::string err;    // what it wrote to its error stream
};

// Starts argv[0] (a path) with argv, its environment this process's with the variables of
// extra set; its error stream goes to errFile (a file path). The process's id, or -1.
pid_t StartBytes(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& extra,
                 const std::string& errFile);
// Waits at most seconds for pid to end: its exit status, or -1 (killed after the wait).
int WaitBytes(pid_t pid, int seconds);
// Runs argv to its end (at most seconds); its error stream is kept in the run.
ByteRun RunBytes(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& extra = {},
                 int seconds = 300);
// argv run as the other user (see acting_user.h) with the system's setpriv.
std::vector<std::string> AsOtherUser(std::vector<std::string> argv);
// A stand-in for a program a script runs: a shell script of body at path, executable.
bool WriteStandIn(const std::string& path, const std::string& body);
