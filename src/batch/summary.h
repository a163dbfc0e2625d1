// The lines kestrova-batch ends a run with.
#pragma once

#include <string>
#include <vector>

#include <optional>

#include "record.h"
#include "record_analysis.h"
#include "run_comparison.h"

namespace kestrova {

// The closing summary: seed, growth per routine (and per count), overlapping ranges.
std::vector<std::string> summaryLines(const RunRecord& record, const RecordAnalysis& analysis);

// What --fail-if-slower found: a routine slower than its base beyond the bound somewhere, and the
// routines and sizes it was asked to judge and could not (too few batches there, or times that
// cannot be times). A size not judged never passes silently.
struct GateOutcome {
    bool slower = false;
    int unjudged = 0;
};

// --fail-if-slower within a run: a line per routine and size slower than the reference by more
// than `percent` as changedBeyond judges it, per one faster by as much, and one line of the sizes
// that could not be judged.
std::vector<std::string> relativeChangeLines(const RunRecord& record,
                                             const RecordAnalysis& analysis, double percent,
                                             GateOutcome& gate);

// --compare's summary: per comparison and routine what changed and where, what was left out,
// the cautions, and with `percent` (--fail-if-slower) each regression and improvement beyond it
// and the sizes that could not be judged.
std::vector<std::string> comparisonLines(const ComparisonSet& set,
                                         const std::optional<double>& percent, GateOutcome& gate);

}  // namespace kestrova
