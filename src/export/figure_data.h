// A run as its figure shows it: the mapping from a run record to the plain data that the figure
// library draws.
#pragma once

#include "figure.h"
#include "outputs.h"
#include "record.h"
#include "record_analysis.h"

namespace kestrova {

// The figure of a run, drawn as the request asks: its style and heading, a log or linear time
// axis, the growth view, the cache marks. Each routine in its own colour and marker, the same in
// every figure of every run.
FigureData figureData(const RunRecord& record, const RecordAnalysis& analysis,
                      const OutputRequest& request, FigureStyle style);

// The notes that say what the figure's marks and names mean where the picture cannot: the cache
// marks inside its key axis (the dashed lines, and "L1d merge"), and which Shell sort this is,
// when `routines` has it.
void explainFigure(FigureData& data, const std::vector<RecordRoutine>& routines);

// explainFigure's notes for `data` as one paragraph, for a caption beside the figure; empty when
// it has none.
std::string figureExplanation(const FigureData& data, const std::vector<RecordRoutine>& routines);

// --figure-title: "none" hides the heading, any other text replaces the title and shows it.
void applyFigureTitle(FigureData& data, const OutputRequest& request);

// One routine's ratio to another at one size, into point k of a ratio view's series: the
// estimate, its 95 % interval as the band (none where the batches cannot bound it), and filled
// where the test tells the two apart.
void setRatio(FigureSeries& series, std::size_t k, const SizeVerdict& verdict);

// The ratio view of a run measured against one of its routines (--relative-to): every other
// routine's time divided by the reference's at each size, with the test's verdicts.
FigureData ratioFigureData(const RunRecord& record, const RecordAnalysis& analysis,
                           const OutputRequest& request, FigureStyle style);

// The key counts at which the keys a routine holds fill each data cache of the machine that ran:
// 8 bytes a key, and for merge sort the arrays it makes beside them (about three times the
// bytes), marked apart when merge sort ran.
std::vector<KeyMark> cacheMarks(const RunRecord& record);

}  // namespace kestrova
