// The calibration turn: the same sorts of the same keys in every round of every careful run, so
// that runs measured on other days, or other machines, can be divided by the machine's speed at
// the time (kestrova-batch --compare). What a round's calibration took is that round's yardstick.
#pragma once

#include <time.h>

#include <vector>

#include "routine.h"
#include "turn.h"

namespace kestrova {

class Calibration {
public:
    Calibration();
    // One calibration turn's times per sort, with the kernel's accounts when `probe` is given.
    SortTimes time(const std::vector<int>& gaps, clockid_t cpuClock, KernelProbe* probe);

private:
    Routine routine_;
    std::vector<double> keys_;
};

}  // namespace kestrova
