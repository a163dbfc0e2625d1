#include "schedule.h"

#include <utility>

namespace kestrova {

namespace {

// SplitMix64: small, fast and well mixed; every round has a stream of its own.
class Draws {
public:
    explicit Draws(std::uint64_t state) : state_(state) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound), bound > 0, by rejection: no modulo bias.
    std::uint64_t below(std::uint64_t bound) {
        const std::uint64_t limit = -bound % bound;  // 2^64 mod bound
        for (;;) {
            const std::uint64_t x = next();
            if (x >= limit) return x % bound;
        }
    }

private:
    std::uint64_t state_;
};

}  // namespace

std::vector<Slot> shuffledRound(int sizes, int routines, std::uint32_t seed, int round) {
    std::vector<Slot> slots;
    slots.reserve(static_cast<std::size_t>(sizes) * routines);
    for (int k = 0; k < sizes; ++k) {
        for (int i = 0; i < routines; ++i)
            slots.push_back({k, i});
    }
    Draws draws((static_cast<std::uint64_t>(seed) << 32) ^ static_cast<std::uint32_t>(round));
    for (std::size_t n = slots.size(); n > 1; --n)
        std::swap(slots[n - 1], slots[draws.below(n)]);
    return slots;
}

}  // namespace kestrova
