// The key file and the generators of every key order.
#include "keys.h"

#include <algorithm>
#include <utility>

#include "splitmix.h"

namespace kestrova {

double* data = nullptr;
int dataSize = 0;

std::uint32_t randomSeed(std::time_t now, int n) {
    // Unsigned 64-bit arithmetic wraps instead of overflowing; the low 32 bits are the same.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) *
                                      static_cast<std::uint64_t>(n));
}

std::uint32_t clockSeed(double upper) {
    return randomSeed(std::time(nullptr), static_cast<int>(upper));
}

namespace {

// The random keys' generator: the next draw, 0 ... 32767.
inline std::uint32_t nextDraw(std::uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return (state / 65536u) % 32768u;
}

}  // namespace

void fillRandom(double* keys, int n, double upper, std::uint32_t seed) {
    // The largest draw, 32767, times this factor gives 1.0, so the keys lie in 0 ... upper.
    constexpr double scale = 1.0 / 32767;
    std::uint32_t state = seed;
    for (int k = 0; k < n; ++k) {
        const double r = nextDraw(state);
        keys[k] = r * scale * upper;
    }
}

std::uint32_t randomSeedAfter(std::uint32_t seed, std::uint64_t draws) {
    // One draw is x -> a x + c (mod 2^32); `draws` of them compose to x -> A x + C, built by
    // squaring, so a far-away file costs a few dozen multiplications instead of the draws.
    std::uint32_t a = 1103515245u, c = 12345u;  // the step for the current bit of `draws`
    std::uint32_t totalA = 1u, totalC = 0u;
    for (; draws > 0; draws >>= 1) {
        if (draws & 1u) {
            totalA = a * totalA;
            totalC = a * totalC + c;
        }
        c = a * c + c;
        a = a * a;
    }
    return totalA * seed + totalC;
}

void fillOrdered(double* keys, int n) {
    for (int k = 0; k < n; ++k)
        keys[k] = k + 1.0;
}

void fillReverse(double* keys, int n) {
    for (int k = 0; k < n; ++k)
        keys[k] = static_cast<double>(n - k);
}

void fillNearlySorted(double* keys, int n, std::uint32_t seed) {
    fillOrdered(keys, n);
    if (n < 2) return;
    // Exchanges of keys far apart would cost insertion sort a long move each, and "nearly
    // sorted" would be quadratic for it; neighbours within 8 keep every key near its place.
    constexpr int reach = 8;
    const int exchanges = n / 50 + (n % 50 != 0);
    const std::uint32_t widest = static_cast<std::uint32_t>(std::min(reach, n - 1));
    SplitMix64 draws(seed);
    for (int e = 0; e < exchanges; ++e) {
        const std::uint32_t d = 1 + draws.below(widest);
        const std::uint32_t i = draws.below(static_cast<std::uint32_t>(n) - d);
        std::swap(keys[i], keys[i + d]);
    }
}

void fillFewUnique(double* keys, int n, std::uint32_t seed) {
    std::uint32_t state = seed;
    for (int k = 0; k < n; ++k)
        keys[k] = 1.0 + nextDraw(state) / 4096u;  // the draw's top three bits: 1 ... 8
}

void fillOrganPipe(double* keys, int n) {
    for (int k = 0; k < n; ++k)
        keys[k] = 1.0 + std::min(k, n - 1 - k);
}

void fillSawtooth(double* keys, int n) {
    constexpr int runs = 8;
    for (int r = 0; r < runs; ++r) {
        // 64-bit: r * n passes the int range for files above 268 million keys.
        const auto start = static_cast<int>(static_cast<std::int64_t>(r) * n / runs);
        const auto end = static_cast<int>(static_cast<std::int64_t>(r + 1) * n / runs);
        for (int k = start; k < end; ++k)
            keys[k] = k - start + 1.0;
    }
}

void fillEqual(double* keys, int n) {
    std::fill(keys, keys + (n > 0 ? n : 0), 1.0);
}

void fillKeys(KeyOrder order, double* keys, int n, double upper, std::uint32_t seed) {
    switch (order) {
        case KeyOrder::random:
            fillRandom(keys, n, upper, seed);
            break;
        case KeyOrder::ordered:
            fillOrdered(keys, n);
            break;
        case KeyOrder::reversed:
            fillReverse(keys, n);
            break;
        case KeyOrder::nearlySorted:
            fillNearlySorted(keys, n, seed);
            break;
        case KeyOrder::fewUnique:
            fillFewUnique(keys, n, seed);
            break;
        case KeyOrder::organPipe:
            fillOrganPipe(keys, n);
            break;
        case KeyOrder::sawtooth:
            fillSawtooth(keys, n);
            break;
        case KeyOrder::equal:
            fillEqual(keys, n);
            break;
    }
}

bool orderDependsOnLength(KeyOrder order) {
    return order == KeyOrder::nearlySorted || order == KeyOrder::organPipe ||
           order == KeyOrder::sawtooth;
}

void fillSizeKeys(KeyOrder order, double* keys, int size, const double* file, double upper,
                  std::uint32_t seed) {
    if (orderDependsOnLength(order)) {
        fillKeys(order, keys, size, upper, seed);
    } else if (size > 0) {
        std::copy(file, file + size, keys);
    }
}

void makeKeyFile(KeyOrder order, double upper, std::uint32_t seed) {
    const int n = static_cast<int>(upper);
    double* keys = new double[n];
    delete[] data;
    data = keys;
    dataSize = n;
    fillKeys(order, keys, n, upper, seed);
}

double* copyArray(const double* source, int srcSize) {
    double* copy = new double[srcSize > 0 ? srcSize : 0];
    if (srcSize > 0) std::copy(source, source + srcSize, copy);
    return copy;
}

}  // namespace kestrova
