// A run as its figure shows it: the mapping from a run record to the plain data that the figure
// library draws.
#pragma once

#include "figure.h"
#include "record.h"
#include "record_analysis.h"

namespace kestrova {

// The figure of a run, with a log time axis or, `linear`, a linear one.
FigureData figureData(const RunRecord& record, const RecordAnalysis& analysis, bool linear);

}  // namespace kestrova
