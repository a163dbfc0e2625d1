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

// --fail-if-slower within a run: a line per routine and size slower than the reference by more
// than `percent` as changedBeyond judges it, and per one faster by as much; `slower` tells whether
// there was any of the first kind.
std::vector<std::string> relativeChangeLines(const RunRecord& record,
                                             const RecordAnalysis& analysis, double percent,
                                             bool& slower);

// --compare's summary: per comparison and routine what changed and where, what was left out,
// the cautions, and with `percent` (--fail-if-slower) each regression and improvement beyond it;
// `slower` tells whether there was a regression.
std::vector<std::string> comparisonLines(const ComparisonSet& set,
                                         const std::optional<double>& percent, bool& slower);

}  // namespace kestrova
