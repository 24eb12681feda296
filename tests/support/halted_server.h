#pragma once
// The throwaway PostgreSQL server of the pg tests stopped and started again under open
// connections ("scripts/pg halt" and "resume"): a restart, an update, a server that goes away.
#include <string>

// Runs "scripts/pg halt" or "scripts/pg resume" on the test server (or another command of
// scripts/pg: its output, standard error included, comes back in output); pg_ctl bounds its
// own wait, and so does this one. Any thread may call it.
bool ControlTestServer(const char* command, std::string& output);

// Starts the halted test server again however the test ends, so that the tests after it
// find their server.
class HaltedTestServer {
  public:
    HaltedTestServer() { halted_ = ControlTestServer("halt", output_); }
    ~HaltedTestServer() {
        if (halted_) Resume();
    }
    HaltedTestServer(const HaltedTestServer&) = delete;
    HaltedTestServer& operator=(const HaltedTestServer&) = delete;
    bool Halted() const { return halted_; }
    bool Resume() {
        halted_ = !ControlTestServer("resume", output_);
        return !halted_;
    }
    const std::string& Output() const { return output_; }

  private:
    bool halted_ = false;
    std::string output_;
};
