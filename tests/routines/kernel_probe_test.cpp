// The kernel's accounts of the measuring thread, read for real: a sleep shows as switches of its
// own accord and time off the processor, a thread spinning beside it as other threads' CPU time
// and time on the run queue.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel_probe.h"
#include "turn.h"

namespace {

using namespace kestrova;

double threadSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Keeps the calling thread (and the threads it starts) on the processor it is on now, so that a
// spinning thread competes with it; restores the old set when it goes.
class OneProcessor {
public:
    OneProcessor() {
        sched_getaffinity(0, sizeof old_, &old_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof old_, &old_); }

private:
    cpu_set_t old_{};
};

TEST(KernelProbe, ASleepShowsAsTimeOffTheProcessorOfItsOwnAccord) {
    KernelProbe probe;
    if (!probe.complete()) GTEST_SKIP() << "this kernel keeps no /proc/thread-self/schedstat";
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    const KernelSample before = probe.sample();
    const timespec pause{0, 5000000};
    nanosleep(&pause, nullptr);
    const KernelSample after = probe.sample(false);
    const double wallNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double cpuNs = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) * 1e9;
    const KernelEvidence e = evidenceBetween(before, after, 1);
    ASSERT_TRUE(e.known());
    EXPECT_GE(e.voluntarySwitches, 1);
    EXPECT_EQ(e.otherThreads, 0);
    const TurnLoss loss = turnLoss(wallNs, cpuNs, e);
    EXPECT_GE(loss.sleptNs, 4e6);
    EXPECT_FALSE(loss.otherThreadsRan);
}

TEST(KernelProbe, AThreadLeftSpinningShowsAsOtherThreadsTimeAndAQueue) {
    KernelProbe probe;
    if (!probe.complete()) GTEST_SKIP() << "this kernel keeps no /proc/thread-self/schedstat";
    const OneProcessor pinned;
    std::atomic<bool> stop{false};
    std::thread spinner([&] {
        while (!stop.load(std::memory_order_relaxed)) {
        }
    });
    // The spinner is running before the turn begins, as a plug-in's forgotten thread would be.
    const KernelSample before = probe.sample();
    const double until = threadSeconds() + 0.02;
    while (threadSeconds() < until) {
    }
    const KernelSample after = probe.sample(false);
    stop = true;
    spinner.join();
    const KernelEvidence e = evidenceBetween(before, after, 1);
    EXPECT_EQ(e.otherThreads, 1);
    EXPECT_GT(e.otherThreadsNs, 0);
    EXPECT_GT(e.runQueueNs, 0) << "both on one processor: each waits while the other runs";
}

}  // namespace
