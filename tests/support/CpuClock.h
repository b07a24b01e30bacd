// The processor time the test process has used, for bounds on how much work a call does: a busy
// machine stretches the wall clock of a call many times over, but not the processor time it needs.
#pragma once

#include <ctime>

namespace testsupport {

class CpuClock {
public:
    CpuClock() { restart(); }
    void restart() { start_ = now(); }
    // Milliseconds of processor time since the start.
    double elapsedMs() const { return now() - start_; }

private:
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    double start_ = 0;
};

}  // namespace testsupport
