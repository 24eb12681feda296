/*
 * Runs a program with its arguments and environment passed to posix_spawn as raw bytes. StartBytes
 * builds both arrays and starts the child with stdin from /dev/null and stderr into a file.
 * WaitBytes polls for the child's end until a deadline. RunBytes joins the two through a temporary
 * file and reads the error text back.
 */
#include "support/byte_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/acting_user.h"

extern char** environ;

pid_t StartBytes(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& extra,
                 const std::string& errFile) {
    std::vector<std::string> env;
    // An inherited variable is dropped only when extra names it, matching "NAME=" at the start, so
    // extra {HOME} drops HOME=/root but keeps HOMEDIR=x; extra's pairs are then appended.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : extra) replaced |= text.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(text);
    }
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    std::vector<char*> args;
    // These pointers point into argv's and env's strings, which stay unchanged until posix_spawn
    // has copied them.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdin and stderr are redirected; stdout is this process's own.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn, not posix_spawnp: args[0] is taken as a path with no PATH search, and any
    // failure becomes -1.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitBytes(pid_t pid, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // waitpid with WNOHANG gives 0 while the child runs. Past the deadline the child is killed and
    // reaped before returning -1.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ByteRun RunBytes(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& extra, int seconds) {
    // mkstemp creates the file and fills in the trailing X's. The descriptor is closed because the
    // child reopens the file by name.
    char errFile[] = "/tmp/kabuto-err-XXXXXX";
    const int fd = mkstemp(errFile);
    if (fd >= 0) close(fd);
    ByteRun run;
    const pid_t pid = StartBytes(argv, extra, errFile);
    // When the start fails, exitCode stays -1 and err is what the empty file holds.
    if (pid > 0) run.exitCode = WaitBytes(pid, seconds);
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    unlink(errFile);
    return run;
}

std::vector<std::string> AsOtherUser(std::vector<std::string> argv) {
    // "--" ends setpriv's options, so words of argv that begin with "-" reach the program.
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(kOtherUid),
                               "--regid=" + std::to_string(kOtherGid), "--clear-groups", "--"});
    return argv;
}

bool WriteStandIn(const std::string& path, const std::string& body) {
    // The temporary stream is flushed and closed at the end of this statement, before chmod. Only
    // chmod's result is returned.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    return chmod(path.c_str(), 0755) == 0;
}
