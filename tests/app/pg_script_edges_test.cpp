// ctest-labels: app pg edges
// scripts/pg start picks a port that nothing listens on, then starts the server there; another
// socket can take the port in between, and the start then tries another. Here that race is made
// on purpose: half the ports the script picks from are held, bound but not listening, as a
// client's socket holds its port. A start that needed more tries still gives a server whose log
// holds only its own lines: the failed tries' lines are kept beside it, in failed-starts.log.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "support/file_facts.h"
#include "support/halted_server.h"

namespace {

// The ports scripts/pg picks from: below the system's ephemeral range, above it where there is
// no room below, and a fixed range where the system doesn't say.
std::pair<int, int> PortsOfTheScript() {
    int low = 0;
    int high = 0;
    if (std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high) {
        if (low > 21000) return {20000, low - 1};
        if (high < 64535) return {high + 1, 65535};
    }
    return {20000, 32767};
}

// Every other port of a range bound to 127.0.0.1 without listening, for the object's life.
class HeldPorts {
  public:
    HeldPorts(int low, int high) {
        // A socket is an open file: the soft limit goes as high as the hard one allows.
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
        }
        for (int port = low + (low % 2); port <= high; port += 2) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port));
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                close(fd);
                continue;
            }
            fds_.push_back(fd);
            ports_.insert(port);
        }
    }
    ~HeldPorts() {
        for (const int fd : fds_) close(fd);
    }
    HeldPorts(const HeldPorts&) = delete;
    HeldPorts& operator=(const HeldPorts&) = delete;
    size_t Count() const { return ports_.size(); }
    bool Holds(int port) const { return ports_.count(port) > 0; }

  private:
    std::vector<int> fds_;
    std::set<int> ports_;
};

// The lines of a log that tell of a start that failed.
std::string FailedStartLines(const std::string& log) {
    std::istringstream lines(log);
    std::string found;
    for (std::string line; std::getline(lines, line);)
        for (const char* sign : {"FATAL:", "could not bind", "could not start server"})
            if (line.find(sign) != std::string::npos) found += line + "\n";
    return found;
}

TEST(PgScript, AStartThatNeededMoreTriesKeepsTheFailedTriesOutOfItsServersLog) {
    const auto [low, high] = PortsOfTheScript();
    const HeldPorts held(low, high);
    ASSERT_GE(held.Count(), static_cast<size_t>(high - low) / 2 * 9 / 10)
        << "too few ports held: is the open-file limit below " << (high - low) / 2 << "?";

    // With half the ports held, a start needs a second try once in two: twenty starts without
    // one would come once in a million runs.
    int retried = 0;
    for (int start = 1; start <= 20 && retried == 0; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const OwnTestServer server;
        if (server.NoPostgres()) GTEST_SKIP() << server.Output();
        ASSERT_TRUE(server.Started()) << server.Output();
        std::istringstream printed(server.Output());
        for (std::string line; std::getline(printed, line);)
            EXPECT_TRUE(line.rfind("export KABUTO_PG_", 0) == 0)
                << "printed by a start that worked: " << line;
        const int port = std::stoi(server.Variables().at("KABUTO_PG_PORT"));
        EXPECT_TRUE(port >= low && port <= high && !held.Holds(port)) << port;

        const std::string log = BytesOf(server.Folder() + "/server.log");
        EXPECT_NE(log.find("database system is ready to accept connections"), std::string::npos)
            << log;
        EXPECT_EQ(FailedStartLines(log), "") << "in server.log";

        // Only a start that needed more tries leaves the file.
        std::string failed;
        if (!ReadWholeFile(server.Folder() + "/failed-starts.log", failed)) continue;
        ++retried;
        EXPECT_NE(failed.find("--- a start on port "), std::string::npos) << failed;
        EXPECT_NE(FailedStartLines(failed), "") << failed;
    }
    EXPECT_GT(retried, 0) << "no start needed a second try";
}

}  // namespace
