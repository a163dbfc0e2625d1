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
    // min-max ranges over the batches overlap; pairs ordered by first, then second. Careful runs
    // only. Up to allPairsUpTo routines every pair is compared. Beyond, at each size only the
    // routines next to each other in the order of their medians are (neighboursOnly): a list of
    // all pairs grows with the square of the routines (4,000 of them made 8 million pairs), this
    // one with routines x sizes, and it still names every pair whose medians are adjacent, where
    // a plot tells its curves apart least.
    struct Overlap {
        int first, second;
        std::vector<int> sizes;
    };
    std::vector<Overlap> overlaps;
    bool neighboursOnly = false;
};

// The most routines whose every pair the overlaps compare.
constexpr std::size_t allPairsUpTo = 16;

RecordAnalysis analyseRecord(const RunRecord& record);

}  // namespace kestrova
