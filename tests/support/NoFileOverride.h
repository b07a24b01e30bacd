// A file's permissions for a test that runs as root: while it lives, the calling thread has no
// power to read, write or search files regardless of their permissions (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH leave its effective set), so a file of mode 0000 is refused to it as to any
// other user. Only this thread changes, and only its effective set: the capabilities come back
// from the permitted set at the end. For a user other than root it changes nothing.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class ScopedNoFileOverride {
public:
    ScopedNoFileOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            dropped[cap / 32].effective &= ~(1u << (cap % 32));
        changed_ = ::syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~ScopedNoFileOverride() {
        if (changed_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    ScopedNoFileOverride(const ScopedNoFileOverride &) = delete;
    ScopedNoFileOverride &operator=(const ScopedNoFileOverride &) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

}  // namespace testsupport
