#pragma once
// The throwaway PostgreSQL servers of the pg tests through scripts/pg: the shared one stopped and
// started again under open connections ("halt" and "resume": a restart, an update, a server that
// goes away), and a test's own, started fresh.
#include <map>
#include <string>

// Runs "scripts/pg halt" or "scripts/pg resume" on the test server (or another command of
// scripts/pg: its output, standard error included, comes back in output); pg_ctl bounds its
// own wait, and so does this one. Any thread may call it. A folder given names the server
// instead of KABUTO_PG_DIR.
bool ControlTestServer(const char* command, std::string& output, const std::string& folder = "");

// A throwaway server of the test's own, started by "scripts/pg start" and stopped with the
// object: no other test ever used it. Without PostgreSQL binaries none starts.
class OwnTestServer {
  public:
    OwnTestServer();
    ~OwnTestServer();
    OwnTestServer(const OwnTestServer&) = delete;
    OwnTestServer& operator=(const OwnTestServer&) = delete;
    bool Started() const { return !variables_.empty(); }
    // Whether none started because this machine has no PostgreSQL: a test then skips, where a
    // start that failed on a machine that has one fails it.
    bool NoPostgres() const;
    // The KABUTO_PG_* variables the start printed, by name: "KABUTO_PG_DIR" and the rest.
    const std::map<std::string, std::string>& Variables() const { return variables_; }
    std::string Folder() const;
    // What the start printed, standard error included.
    const std::string& Output() const { return output_; }

  private:
    std::map<std::string, std::string> variables_;
    std::string output_;
};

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
