// The order of a careful run's turns: every (size, routine) pair once per round, shuffled by the
// run's seed, so a slow spell of the machine lands on random pairs instead of on one size.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrova {

struct Slot {
    int size;     // index into the run's sizes
    int routine;  // index into the run's routines
};

// Round `round`'s order of all sizes x routines pairs: a Fisher-Yates shuffle driven by a
// generator of our own, so a seed repeats the schedule on any standard library.
std::vector<Slot> shuffledRound(int sizes, int routines, std::uint32_t seed, int round);

}  // namespace kestrova
