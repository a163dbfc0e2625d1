// The shuffled order of a careful run's turns, drawn from the seed.
#include "schedule.h"

#include <utility>

#include "splitmix.h"

namespace kestrova {

std::vector<Slot> shuffledRound(int sizes, int routines, std::uint32_t seed, int round) {
    std::vector<Slot> slots;
    slots.reserve(static_cast<std::size_t>(sizes) * routines);
    for (int k = 0; k < sizes; ++k) {
        for (int i = 0; i < routines; ++i)
            slots.push_back({k, i});
    }
    // Every round has a stream of its own.
    SplitMix64 draws((static_cast<std::uint64_t>(seed) << 32) ^ static_cast<std::uint32_t>(round));
    for (std::size_t n = slots.size(); n > 1; --n)
        std::swap(slots[n - 1], slots[draws.below(static_cast<std::uint32_t>(n))]);
    return slots;
}

}  // namespace kestrova
