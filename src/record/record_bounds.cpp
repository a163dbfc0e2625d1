// The recording rule's bounds of a run record, without the window's record.
#include "record_bounds.h"

#include <cmath>
#include <vector>

namespace kestrova {

// From the starting values {max 0, min 3000, minNonZero 3000}: a first time of 0.5 s sets only
// max, so min stays 3000; a second of 0.2 s then sets min, and minNonZero stays 3000 until a later
// non-zero time lands between them.
void recordTime(RecordBounds& b, double seconds) {
    if (seconds > b.max) {
        b.max = seconds;
    } else if (seconds < b.min) {
        b.min = seconds;
    } else if (seconds < b.minNonZero && seconds != 0.0) {
        b.minNonZero = seconds;
    }
}

std::optional<RecordBounds> recordBounds(const RunRecord& r) {
    if (!r.hasTheFive()) return std::nullopt;
    // A sound stored triple is returned as read, in the order {max, min, min non-zero}, without
    // replaying any times.
    if (r.storedBounds && storedBoundsSound(*r.storedBounds)) {
        const std::array<double, 3>& stored = *r.storedBounds;
        return RecordBounds{stored[0], stored[1], stored[2]};
    }
    const std::size_t five = builtinTable().size();
    // of[s] is the record's index of the routine with sort index s; routines with a negative sort
    // index are left out.
    std::vector<int> of(five);
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        if (r.routines[i].sortIndex >= 0) of[r.routines[i].sortIndex] = static_cast<int>(i);
    }
    RecordBounds bounds;
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        for (std::size_t s = 0; s < five; ++s)
            recordTime(bounds, r.recorded(of[s], static_cast<int>(k)) / 1e9);
    }
    return bounds;
}

bool storedBoundsSound(const std::array<double, 3>& b) {
    const double max = b[0], min = b[1], minNonZero = b[2];
    // Written so that a NaN fails every comparison.
    return std::isfinite(max) && std::isfinite(minNonZero) && min >= 0 && min <= max &&
           minNonZero > 0;
}

}  // namespace kestrova
