#include "support/plain_user.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The powers that let root read, write and search past the permission bits.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The capability sets of the calling thread (pid 0 names the caller).
bool GetSets(__user_cap_data_struct (&sets)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, sets) == 0;
}

bool SetSets(__user_cap_data_struct (&sets)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, sets) == 0;
}

}  // namespace

PlainUser::PlainUser() {
    __user_cap_data_struct sets[2] = {};
    if (!GetSets(sets)) return;
    previous_[0] = sets[0].effective;
    previous_[1] = sets[1].effective;
    if ((sets[0].effective & kOverrides) == 0) {
        active_ = true;
        return;
    }
    sets[0].effective &= ~kOverrides;
    dropped_ = SetSets(sets);
    active_ = dropped_;
}

PlainUser::~PlainUser() {
    if (!dropped_) return;
    __user_cap_data_struct sets[2] = {};
    if (!GetSets(sets)) return;
    sets[0].effective = previous_[0];
    sets[1].effective = previous_[1];
    SetSets(sets);
}
