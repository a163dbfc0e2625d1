// A run record as the control window keeps it: a SortGraph of the five, filled as the window's own
// run fills one, so that the graph window and --png draw it exactly as they draw a run of theirs.
#pragma once

#include <memory>
#include <string>

#include "record.h"
#include "record_bounds.h"

class SortGraph;

namespace kestrova {

// The control window's record of the five, times added size by size in sort index order as the
// window adds them, so the recording rule leaves the same bounds; a saved run's stored bounds
// replace them where they are sound (storedBoundsSound), so it holds recordBounds(record). Null
// unless record.hasTheFive().
std::unique_ptr<SortGraph> windowRecord(const RunRecord& record);

// The control window's record of a saved run's text; null with a reason when the text is no
// saved run, or one without all five routines.
std::unique_ptr<SortGraph> windowRecordFromJson(const std::string& text, std::string& reason);

}  // namespace kestrova
