// The calibration turn's keys and its timing, through the same turn as every routine's.
#include "calibration.h"

#include <algorithm>

#include "keys.h"
#include "turn.h"

namespace kestrova {

Calibration::Calibration()
    : routine_(builtinRoutines()[builtinIndex(calibrationRoutine)]), keys_(calibrationKeys) {
    fillRandom(keys_.data(), calibrationKeys, calibrationKeys, 1);
}

SortTimes Calibration::time(const std::vector<int>& gaps, clockid_t cpuClock, KernelProbe* probe) {
    Turn turn(routine_, calibrationSorts);
    turn.watch(probe);
    for (int r = 0; r < calibrationSorts; ++r)
        std::copy(keys_.begin(), keys_.end(), turn.allocate(r, calibrationKeys));
    return perSort(turn.time(calibrationKeys, gaps, cpuClock), calibrationSorts);
}

}  // namespace kestrova
