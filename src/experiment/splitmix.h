// The one 64-bit generator of kestrova's own draws beyond the random keys: the nearly-sorted
// keys' exchanges and a careful run's schedule.
#pragma once

#include <cstdint>

namespace kestrova {

// SplitMix64 (Steele, Lea and Flood): a 64-bit generator that is exactly the same everywhere,
// unlike the standard library's distributions, so a seed gives the same keys on every machine.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // A draw in 0 ... bound - 1, bound <= 2^32: the high half scaled (Lemire's multiply-shift).
    std::uint32_t below(std::uint32_t bound) {
        return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
    }

private:
    std::uint64_t state_;
};

}  // namespace kestrova
