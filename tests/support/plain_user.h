#pragma once
// File access as any user meets it, where the tests run as root: while a PlainUser lives, the
// calling thread has given up root's power to read and write past a file's permission bits,
// so a file or folder without the bits for it refuses the thread as it refuses a user. Only
// the calling thread is affected; it gets the power back when the object ends. Active() is
// false where the system does not allow it.
class PlainUser {
  public:
    PlainUser();
    ~PlainUser();
    PlainUser(const PlainUser&) = delete;
    PlainUser& operator=(const PlainUser&) = delete;

    bool Active() const { return active_; }

  private:
    bool active_ = false;
    bool dropped_ = false;
    unsigned previous_[2] = {0, 0};  // the effective sets before, low and high words
};
