// What a run record's measurements say: each point's aggregates, each routine's growth, and the
// sizes where two routines' ranges overlap.
#pragma once

#include <vector>

#include "fit.h"
#include "record.h"
#include "statistics.h"

namespace kestrova {

struct RecordAnalysis {
    std::vector<std::vector<Aggregates>> stats;  // [routine][size], nanoseconds
    std::vector<GrowthFit> timeFits, countFits;  // per routine
    // Per pair of routines (first < second, in the record's order), the sizes where their
    // min-max ranges over the batches overlap. Careful runs only.
    struct Overlap {
        int first, second;
        std::vector<int> sizes;
    };
    std::vector<Overlap> overlaps;
    // Per routine, its CPU time over its wall time, all batches together: well below the other
    // routines', it waited (slept, or waited for threads) rather than sorted.
    std::vector<double> cpuShare;
    // Per routine, true when it waited: a CPU share below half, and below half the run's median.
    std::vector<bool> waited;
};

RecordAnalysis analyseRecord(const RunRecord& record);

}  // namespace kestrova
