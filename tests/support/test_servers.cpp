#include "support/test_servers.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cstdlib>
#include <string>

namespace {

std::string Env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

// The server ctest gave this test, "id:N,slots:1" in its first resource group; "" for none.
std::string GivenServer() {
    if (Env("CTEST_RESOURCE_GROUP_COUNT").empty()) return "";
    const std::string given = Env("CTEST_RESOURCE_GROUP_0_PG");
    if (given.rfind("id:", 0) != 0) return "";
    return given.substr(3, given.find(',') - 3);
}

}  // namespace

void TakeTestServer() {
    // Only the tests labelled pg take a server: the others never wait for one.
    if (Env("KABUTO_PG_TEST").empty()) return;
    const std::string server = GivenServer();
    if (!server.empty()) {
        for (const char* field : {"DIR", "HOST", "PORT", "USER", "PASSWORD"}) {
            const std::string value = Env("KABUTO_PG" + server + "_" + field);
            setenv(("KABUTO_PG_" + std::string(field)).c_str(), value.c_str(), 1);
        }
    }
    const std::string dir = Env("KABUTO_PG_DIR");
    if (dir.empty()) return;
    // Kept open, and locked, until the process ends; not handed to the programs it starts.
    const int lock = open((dir + "/in-use").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) flock(lock, LOCK_EX);
    // A copy of the test that the test starts (on a virtual display, say) works on this server
    // under this lock: it must not wait for it.
    unsetenv("KABUTO_PG_TEST");
}
