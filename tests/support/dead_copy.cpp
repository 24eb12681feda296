/*
 * Writes a lock that names a process number known to have ended, with this machine's host name.
 */
#include "support/dead_copy.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <QSysInfo>

#include "platform/atomic_file.h"

int EndedProcess() {
    const pid_t child = fork();
    // _exit skips the atexit handlers and stream flushes the child inherited.
    if (child == 0) _exit(0);
    // Reaped here, so no live process has this id when it is returned.
    waitpid(child, nullptr, 0);
    return child;
}

void LeaveStaleLock(const std::string& path) {
    std::string error;
    const std::string text = std::to_string(EndedProcess()) + "\nkabuto\n" +
                             QSysInfo::machineHostName().toStdString() + "\n";
    ASSERT_TRUE(WriteFileAtomically(path, text, error)) << error;
}
