#pragma once
// A name server that takes every question and answers none, as one that is down behind a
// network that still delivers: the system's resolver, on the calling thread and on the threads
// it starts later (libcurl's resolver thread among them), asks it and waits until its own
// retries give up, tens of seconds. /etc/resolv.conf is bound, in a mount namespace of the
// calling thread's own, over a file that names only this server, on a loopback address of its
// own at port 53; the machine's files and mounts are untouched.
//
// So that a test of code that would wait for the look-up still ends, the server answers every
// question (refusing it) once told to, or once the fallback has passed since the first question;
// Answered() tells whether it had to.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class SilentNameServer {
  public:
    explicit SilentNameServer(std::chrono::milliseconds fallback);
    ~SilentNameServer();
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    // False where the system allows no namespace or no server at port 53 (not root).
    bool Active() const { return active_; }
    // How many questions it has taken.
    int Questions() const { return questions_; }
    // Whether it has answered any.
    bool Answered() const { return answered_; }
    // From now on every question is answered, so that the resolver gives up at once.
    void AnswerNow() { answering_ = true; }

  private:
    void Serve();

    std::chrono::milliseconds fallback_;
    int socket_ = -1;
    int wake_[2] = {-1, -1};
    std::string file_;
    bool bound_ = false;
    bool active_ = false;
    std::atomic<int> questions_ = 0;
    std::atomic<bool> answered_ = false;
    std::atomic<bool> answering_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};
