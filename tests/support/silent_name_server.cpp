/*
 * Binds a UDP socket on port 53 at a loopback address, writes a resolver file that names it, and
 * bind-mounts that file over /etc/resolv.conf in a new mount namespace. Serve then runs on its own
 * thread, counting questions and replying REFUSED once answering_ is set. Any failed step returns
 * with active_ false. The destructor stops the thread through the pipe, then undoes each resource
 * that was made: the mount, the file and the descriptors.
 */
#include "support/silent_name_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// A loopback address that no resolver of the machine uses.
constexpr const char* kAddress = "127.0.53.53";

}  // namespace

SilentNameServer::SilentNameServer(std::chrono::milliseconds fallback) : fallback_(fallback) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    inet_pton(AF_INET, kAddress, &address.sin_addr);
    // The constructor returns early when the socket could not be made or port 53 could not be
    // bound.
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return;
    char name[] = "/tmp/kabuto-resolv.XXXXXX";
    // mkstemp fills in the XXXXXX; the descriptor is closed because the file is then written by
    // name.
    const int fd = mkstemp(name);
    if (fd < 0) return;
    close(fd);
    file_ = name;
    // One try a question, each waiting the most the resolver allows: a look-up that nothing
    // answers takes it minutes to give up.
    std::ofstream(file_) << "nameserver " << kAddress << "\noptions timeout:30 attempts:5\n";
    if (unshare(CLONE_NEWNS) != 0) return;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    if (mount(file_.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) return;
    // bound_ is set before the pipe is made, so the destructor unmounts even if pipe2 fails.
    bound_ = true;
    if (pipe2(wake_, O_CLOEXEC) != 0) return;
    active_ = true;
    thread_ = std::thread([this] { Serve(); });
}

SilentNameServer::~SilentNameServer() {
    if (thread_.joinable()) {
        stop_ = true;
        (void)!write(wake_[1], "x", 1);
        thread_.join();
    }
    if (bound_) umount2("/etc/resolv.conf", MNT_DETACH);
    if (!file_.empty()) std::remove(file_.c_str());
    for (int fd : {socket_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

void SilentNameServer::Serve() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point first{};
    while (!stop_) {
        pollfd fds[] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // The 50 ms timeout lets the fallback be checked even when no question arrives.
        poll(fds, 2, 50);
        if (fds[1].revents) break;
        // With a fallback of 2000 ms and the first question at 0, a retry arriving after 2 s is
        // answered.
        if (questions_ > 0 && Clock::now() - first >= fallback_) answering_ = true;
        if (!(fds[0].revents & POLLIN)) continue;
        unsigned char query[512];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got =
            recvfrom(socket_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &size);
        // Anything shorter than a 12-byte DNS header is neither counted nor answered.
        if (got < 12) continue;
        if (questions_++ == 0) first = Clock::now();
        if (!answering_) continue;
        // The question sent back as a response that refuses it: the resolver gives up on it.
        query[2] |= 0x80;                                              // a response
        // The response code is the low four bits of byte 3; the upper flag bits are kept.
        query[3] = static_cast<unsigned char>((query[3] & 0xF0) | 5);  // REFUSED
        sendto(socket_, query, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from),
               size);
        answered_ = true;
    }
}
