// What happened to a turn while it was timed, and whether that makes its wall time untrustworthy.
// Two clocks (wall and CPU) can say that a turn lost time, not why; where the kernel kept its
// per-thread accounts (the run queue, voluntary switches, other threads' CPU time), they say why:
// preempted by other work, asleep of its own accord, or sharing the process with threads left
// running. Without them the clocks alone decide, as they always did.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace kestrova {

// A turn whose time lost to other work exceeds this share of its wall time (plus
// preemptionFloorNs, the clocks' own jitter on a short turn) lost the processor meanwhile.
constexpr double preemptionShare = 0.01;
constexpr double preemptionFloorNs = 20e3;
// How often a careful run times such a turn again; the last run counts.
constexpr int maxReruns = 3;
// A turn at least this long (all its copies, nanoseconds) whose loss the kernel measured exactly
// and which lost no more than longTurnLossShare is kept instead of run again: on a machine with
// any housekeeping at all a turn of seconds always loses a percent or so, and running it again
// loses as much again. Its on-processor time stands for it where the loss matters.
constexpr double longTurnNs = 100e6;
constexpr double longTurnLossShare = 0.05;

// What the kernel recorded of the measuring thread over one turn, per sort like the times, except
// the switches, which are the whole turn's. runQueueNs is NaN where the kernel keeps no such
// figure (no /proc/thread-self/schedstat): then nothing here is known.
struct KernelEvidence {
    double runQueueNs = std::numeric_limits<double>::quiet_NaN();  // ready, waiting for a processor
    double otherThreadsNs = 0;           // CPU time of the process's other threads meanwhile
    double stealNs = 0;                  // taken by the hypervisor from the processor it ran on
    long long voluntarySwitches = -1;    // it gave the processor up (slept, waited); -1: unknown
    long long involuntarySwitches = -1;  // the scheduler took the processor away; -1: unknown
    int otherThreads = 0;  // threads of the process besides the measuring one when the turn began
    int threadsLeft = 0;   // threads more when it ended than when it began

    bool known() const { return runQueueNs == runQueueNs; }
};

// Where a turn's wall time went besides its own work on the processor, nanoseconds per sort.
struct TurnLoss {
    double preemptedNs = 0;        // waiting for a processor: other work, interrupts, a hypervisor
    double sleptNs = 0;            // waiting for anything else: a sleep, a lock, its own threads
    double otherThreadsNs = 0;     // threads that were running before the turn began, meanwhile
    double onProcessorNs = 0;      // its own CPU time, without threads left running by others
    bool fromKernel = false;       // the kernel's accounts, not the clocks' difference, say so
    bool lostToOtherWork = false;  // preempted beyond the margin: the wall time is inflated
    bool otherThreadsRan = false;  // leftover threads used a processor beyond the margin

    bool disturbed() const { return lostToOtherWork || otherThreadsRan; }
};

// The lost time that counts, for a turn of this much time on the processor per sort.
inline double lossMargin(double onProcessorNs) {
    return onProcessorNs * preemptionShare + preemptionFloorNs;
}

// A turn of `wallNs` and `cpuNs` (the process's CPU clock, all threads) per sort. With the
// kernel's evidence: what the thread waited on the run queue was preemption; what is left of the
// wall time beyond its own CPU time was sleep when it gave the processor up of its own accord,
// and the machine's (interrupts, steal) when it never did. Without it: wall minus CPU time, all
// counted as preemption, as the clocks alone can tell.
TurnLoss turnLoss(double wallNs, double cpuNs, const KernelEvidence& evidence);

// Batch b of lists kept side by side (a point's batches, a run's calibration turns): judged by
// its evidence where the lists have it, by the clocks' difference where not. A batch without a
// CPU time counts its wall time as time on the processor.
TurnLoss batchLoss(const std::vector<double>& wall, const std::vector<double>& cpu,
                   const std::vector<KernelEvidence>& evidence, std::size_t b);

// Most of the turn's wall time went to the routine's own waiting (a sleep, a lock, its threads).
inline bool mostlyAsleep(const TurnLoss& loss, double wallNs) {
    return loss.sleptNs > 0.5 * wallNs;
}

// Whether a turn so judged is timed again: when it was disturbed, unless it is a long turn whose
// small loss the kernel measured exactly (longTurnNs). `turnWallNs` is the whole turn's wall time.
bool worthRerunning(const TurnLoss& loss, double wallNs, double turnWallNs);

// The clocks' rule alone: true when a turn of this wall and CPU time (nanoseconds) was preempted.
inline bool preempted(double wallNs, double cpuNs) {
    return wallNs - cpuNs > lossMargin(cpuNs);
}

}  // namespace kestrova
