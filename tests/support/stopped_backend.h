#pragma once
// A server process stopped with SIGSTOP, so that its kernel still acknowledges every byte
// while it answers nothing: a server that stops answering. It is sent SIGCONT however the
// test ends.
#include <signal.h>
#include <sys/types.h>

class StoppedBackend {
  public:
    explicit StoppedBackend(pid_t pid) : pid_(pid) {
        stopped_ = pid_ > 0 && kill(pid_, SIGSTOP) == 0;
    }
    ~StoppedBackend() { Resume(); }
    StoppedBackend(const StoppedBackend&) = delete;
    StoppedBackend& operator=(const StoppedBackend&) = delete;
    bool Stopped() const { return stopped_; }
    void Resume() {
        if (stopped_) kill(pid_, SIGCONT);
        stopped_ = false;
    }

  private:
    pid_t pid_;
    bool stopped_ = false;
};
