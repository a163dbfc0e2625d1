// The calibration turn's keys and its timing, through the same turn as every routine's.
#include "calibration.h"

#include <algorithm>
#include <chrono>

#include "keys.h"
#include "turn.h"

namespace kestrova {

Calibration::Calibration()
    : routine_(builtinRoutines()[builtinIndex(calibrationRoutine)]), keys_(calibrationKeys) {
    fillRandom(keys_.data(), calibrationKeys, calibrationKeys, 1);
}

double Calibration::time(const std::vector<int>& gaps, clockid_t cpuClock, double& cpuNs) {
    Turn turn(routine_, calibrationSorts);
    for (int r = 0; r < calibrationSorts; ++r)
        std::copy(keys_.begin(), keys_.end(), turn.allocate(r, calibrationKeys));
    const TurnTime time = turn.time(calibrationKeys, gaps, cpuClock);
    cpuNs = time.cpu * 1e9 / calibrationSorts;
    return static_cast<double>(std::chrono::nanoseconds(time.wall).count()) / calibrationSorts;
}

}  // namespace kestrova
