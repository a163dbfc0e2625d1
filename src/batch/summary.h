// The lines kestrova-batch ends a run with.
#pragma once

#include <string>
#include <vector>

#include "record.h"
#include "record_analysis.h"

namespace kestrova {

// The closing summary: seed, growth per routine (and per count), overlapping ranges.
std::vector<std::string> summaryLines(const RunRecord& record, const RecordAnalysis& analysis);

}  // namespace kestrova
