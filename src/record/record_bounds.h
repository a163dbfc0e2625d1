// The time-axis bounds the control window's recording rule leaves for a run, worked out from the
// record itself, so that the saved run can keep them without building the window's record.
#pragma once

#include <array>
#include <optional>

#include "record.h"

namespace kestrova {

// The bounds of the time axis, seconds per sort.
struct RecordBounds {
    double max = 0.0, min = 3000.0, minNonZero = 3000.0;  // the window's starting values
};

// One time through the recording rule: one chain, so a time moves at most one bound and the
// bounds need not be the true extremes. The graph window's SortGraph applies the same rule.
void recordTime(RecordBounds& bounds, double seconds);

// The bounds the window's record of the five would hold: times added size by size in sort index
// order, as the window adds them; a saved run's stored bounds instead where they are sound.
// Nothing unless record.hasTheFive().
std::optional<RecordBounds> recordBounds(const RunRecord& record);

// True when stored bounds {max, min, min non-zero} are ones the recording rule could leave: all
// finite, 0 <= min <= max and a positive min non-zero. An edited file's inverted bounds would
// turn the window's axis upside down.
bool storedBoundsSound(const std::array<double, 3>& bounds);

}  // namespace kestrova
