// The rule that tells a turn which lost the processor to other work from one that did not: its
// wall time exceeds the CPU time it was given by more than a margin.
#pragma once

namespace kestrova {

// A turn whose elapsed time exceeds its CPU time by more than this share (plus
// preemptionFloorNs, the clocks' own jitter on a short turn) lost the processor meanwhile.
constexpr double preemptionShare = 0.01;
constexpr double preemptionFloorNs = 20e3;
// How often a careful run times such a turn again; the last run counts.
constexpr int maxReruns = 3;

// True when a turn of this wall and CPU time (nanoseconds) was preempted.
inline bool preempted(double wallNs, double cpuNs) {
    return wallNs > cpuNs * (1.0 + preemptionShare) + preemptionFloorNs;
}

}  // namespace kestrova
