#include "keys.h"

#include <algorithm>

namespace kestrova {

double* data = nullptr;
int dataSize = 0;

std::uint32_t randomSeed(std::time_t now, int n) {
    // Unsigned 64-bit arithmetic wraps instead of overflowing; the low 32 bits are the same.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) *
                                      static_cast<std::uint64_t>(n));
}

void fillRandom(double* keys, int n, double upper, std::uint32_t seed) {
    // The largest draw, 32767, times this factor gives 1.0, so the keys lie in 0 ... upper.
    constexpr double scale = 1.0 / 32767;
    std::uint32_t next = seed;
    for (int k = 0; k < n; ++k) {
        next = next * 1103515245u + 12345u;
        const double r = (next / 65536u) % 32768u;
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

void makeKeyFile(KeyOrder order, double upper, std::uint32_t seed) {
    const int n = static_cast<int>(upper);
    double* keys = new double[n];
    delete[] data;
    data = keys;
    dataSize = n;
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
    }
}

double* copyArray(const double* source, int srcSize) {
    double* copy = new double[srcSize > 0 ? srcSize : 0];
    if (srcSize > 0) std::copy(source, source + srcSize, copy);
    return copy;
}

}  // namespace kestrova
