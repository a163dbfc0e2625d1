// What a point's batches say about themselves: how many other work interrupted, whether that
// makes the point untrustworthy, the smallest difference of times they can tell apart, and
// whether they fell into two speed states.
#pragma once

#include <vector>

#include "preemption.h"

namespace kestrova {

struct PointQuality {
    int batches = 0;
    int preempted = 0;        // batches that lost time to other work (TurnLoss::disturbed)
    int otherThreads = 0;     // of them, batches during which threads left running used a processor
    bool disturbed = false;   // at least half were: the median batch itself is one of them
    bool fromKernel = false;  // every batch was judged by the kernel's evidence
    // Each batch's own time on the processor (TurnLoss::onProcessorNs), nanoseconds per sort:
    // what a disturbed point's conclusions rest on.
    std::vector<double> onProcessor;
    // The batches of the slower speed state, when twoSpeeds.
    std::vector<int> slowBatches;
    // The smallest ratio of times (1.03 for 3 %) by which another point measured as this one was
    // would be told apart from it: exp(1.96 * 1.023 * s * sqrt(2 / k)), with s the robust spread
    // of the log times (1.4826 times their median absolute deviation) and k the batches; 1.023
    // is the Hodges-Lehmann estimate's loss against a mean on normal data. NaN below 2 batches.
    double resolution = 0;
    // The batches fell into two groups of times, each of at least two batches, the slower at
    // least 15 % above the faster and the gap between them wider than four times the spread
    // within the groups: the machine switched speed while the point was measured.
    bool twoSpeeds = false;
    double speedRatio = 1;  // the slower group's median over the faster's, when twoSpeeds
};

// `wall` and `cpu`: nanoseconds per sort, one per batch, in the order run (cpu may be empty);
// `evidence`: the kernel's of each batch, or empty.
PointQuality pointQuality(const std::vector<double>& wall, const std::vector<double>& cpu,
                          const std::vector<KernelEvidence>& evidence = {});

}  // namespace kestrova
