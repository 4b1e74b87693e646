#pragma once

#include <sched.h>

#include <algorithm>
#include <stdexcept>

namespace strobilo::testing {

// The calling thread, and the threads it starts, limited to the first
// cores of those it may use, as `taskset` limits a program; the machine's
// own count where it has fewer.
class CoreLimit {
public:
    explicit CoreLimit(int cores)
    {
        if (sched_getaffinity(0, sizeof saved_, &saved_) != 0)
            throw std::runtime_error("cannot read the processor affinity");
        cpu_set_t limited;
        CPU_ZERO(&limited);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &limited);
                ++taken;
            }
        if (sched_setaffinity(0, sizeof limited, &limited) != 0)
            throw std::runtime_error("cannot limit the processor affinity");
    }
    ~CoreLimit() { sched_setaffinity(0, sizeof saved_, &saved_); }
    CoreLimit(const CoreLimit &) = delete;
    CoreLimit &operator=(const CoreLimit &) = delete;

    // The cores the calling thread may use.
    static int available()
    {
        cpu_set_t set;
        return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    }

private:
    cpu_set_t saved_{};
};

}  // namespace strobilo::testing
