// A turn's lost time sorted by its cause, from the kernel's accounts where there are any.
#include "preemption.h"

#include <algorithm>

namespace kestrova {

TurnLoss turnLoss(double wallNs, double cpuNs, const KernelEvidence& e) {
    TurnLoss loss;
    if (!e.known()) {
        // The clocks alone: whatever the wall time has beyond the CPU time was lost.
        loss.onProcessorNs = cpuNs;
        loss.preemptedNs = std::max(0.0, wallNs - cpuNs);
        loss.lostToOtherWork = preempted(wallNs, cpuNs);
        return loss;
    }
    loss.fromKernel = true;
    // Threads alive before the turn began are not the routine's own: their time is not its work.
    // Threads it starts and joins within its turn are, as a parallel sort's are.
    const bool leftover = e.otherThreads > 0;
    const double others = std::max(0.0, e.otherThreadsNs);
    const double ownThread = std::max(0.0, cpuNs - others);
    loss.onProcessorNs = leftover ? ownThread : cpuNs;
    loss.otherThreadsNs = leftover ? others : 0;
    // The kernel's figures cover the readings around the timed interval too: a wait there is no
    // part of the wall time, which cannot have lost more than it spent off the processor.
    const double offProcessor = std::max(0.0, wallNs - ownThread);
    const double queued = std::min(offProcessor, std::max(0.0, e.runQueueNs));
    const double rest = offProcessor - queued;
    // A thread that never gave the processor up cannot have slept: what the wall time has beyond
    // its CPU and queueing time went to the machine (interrupts, a hypervisor's steal). One that
    // did slept for the rest, less what the hypervisor is known to have taken.
    const double machine =
        e.voluntarySwitches == 0 ? rest : std::min(rest, std::max(0.0, e.stealNs));
    loss.preemptedNs = queued + machine;
    loss.sleptNs = rest - machine;
    loss.lostToOtherWork = loss.preemptedNs > lossMargin(ownThread);
    loss.otherThreadsRan = leftover && others > lossMargin(ownThread);
    return loss;
}

TurnLoss batchLoss(const std::vector<double>& wall, const std::vector<double>& cpu,
                   const std::vector<KernelEvidence>& evidence, std::size_t b) {
    return turnLoss(wall[b], b < cpu.size() ? cpu[b] : wall[b],
                    b < evidence.size() ? evidence[b] : KernelEvidence{});
}

bool worthRerunning(const TurnLoss& loss, double wallNs, double turnWallNs) {
    if (!loss.disturbed()) return false;
    const bool knownSmallLoss =
        loss.fromKernel && !loss.otherThreadsRan && loss.preemptedNs <= longTurnLossShare * wallNs;
    return !(knownSmallLoss && turnWallNs >= longTurnNs);
}

}  // namespace kestrova
