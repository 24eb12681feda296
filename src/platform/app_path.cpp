#include "platform/app_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <climits>
#include <map>
#include <mutex>

namespace {

std::string appPath = "./";

bool IsUtf8(const std::string& text) {
    return QString::fromStdString(text).toStdString() == text;
}

// A descriptor held open on folder for as long as the program runs, opened again when the
// folder at that name is another one now; -1 when it cannot be opened.
int HeldFolder(const std::string& folder) {
    static std::mutex guard;
    static std::map<std::string, int> held;
    const std::lock_guard lock(guard);
    struct stat named {};
    if (stat(folder.c_str(), &named) != 0) return -1;
    int& fd = held.try_emplace(folder, -1).first->second;
    struct stat opened {};
    if (fd >= 0 && fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino)
        return fd;
    if (fd >= 0) close(fd);
    fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

}  // namespace

const std::string& AppPath() {
    return appPath;
}

void SetAppPath(const std::string& folder) {
    appPath = folder;
    if (appPath.empty() || appPath.back() != '/') appPath.push_back('/');
}

void SetAppPathFromExecutable() {
    // Qt gives the executable's folder as text, which loses a folder name that is not UTF-8:
    // the system's link to the executable gives its bytes.
    std::string executable(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", executable.data(), executable.size());
    if (length > 0 && executable.front() == '/') {
        executable.resize(static_cast<size_t>(length));
        SetAppPath(executable.substr(0, executable.rfind('/') + 1));
        return;
    }
    SetAppPath(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

QString QtFileName(const std::string& path) {
    if (IsUtf8(path)) return QString::fromStdString(path);
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int fd =
        slash == std::string::npos || !IsUtf8(name) ? -1 : HeldFolder(path.substr(0, slash + 1));
    if (fd < 0) return QString::fromStdString(path);
    return QStringLiteral("/proc/self/fd/%1/").arg(fd) + QString::fromStdString(name);
}
