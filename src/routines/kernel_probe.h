// The kernel's accounts of the measuring thread, read just outside each timed interval: its time
// on a processor and waiting on a run queue (/proc/thread-self/schedstat), its voluntary and
// involuntary switches (getrusage), the CPU time of the process's other threads (the process
// clock against the thread clock), the hypervisor's steal on its processor (/proc/stat) and how
// many threads the process has (/proc/self/stat). Each file is opened once and read again with
// pread, so a reading costs a few system calls and allocates nothing.
#pragma once

#include <time.h>

#include <cstdint>

#include "preemption.h"

namespace kestrova {

// Seconds on `clock` now.
double cpuSeconds(clockid_t clock);

// One reading of the accounts.
struct KernelSample {
    bool schedstat = false;  // the run queue figures were read
    std::uint64_t onCpuNs = 0, runQueueNs = 0;
    long long voluntary = -1, involuntary = -1;
    double processCpu = 0, threadCpu = 0;  // seconds
    bool steal = false;
    double stealNs = 0;  // on the processor the thread was on; all processors' once it moved
    int cpu = -1;
    int threads = 1;
};

class KernelProbe {
public:
    KernelProbe();
    ~KernelProbe();
    KernelProbe(const KernelProbe&) = delete;
    KernelProbe& operator=(const KernelProbe&) = delete;

    // The accounts now. Called by the thread that measures: schedstat is that thread's. The
    // figures that move with time are read nearest to the timed interval: last in a reading
    // `before` it, first in one after it.
    KernelSample sample(bool before = true);
    // True when the kernel keeps the run queue figures here; false in containers and kernels
    // without them, where the clocks alone judge a turn.
    bool complete() const { return schedstatFd_ >= 0; }

private:
    double stealOf(int cpu);
    int schedstatFd_ = -1, statFd_ = -1, selfStatFd_ = -1;
    double nsPerTick_ = 0;
};

// What happened between two readings, per sort of a turn of `sorts` copies.
KernelEvidence evidenceBetween(const KernelSample& before, const KernelSample& after, int sorts);

}  // namespace kestrova
