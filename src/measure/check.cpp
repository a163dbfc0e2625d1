// The check of a sorted result: ascending, with the fingerprint of the keys it was given.
#include "check.h"

#include <algorithm>
#include <cstring>

namespace kestrova {

namespace {

// SplitMix64's output function: a bijection on 64 bits that spreads every input bit over the
// whole word, so that a sum of mixed keys changes whenever one key does.
std::uint64_t mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

std::uint64_t bitsOf(double key) {
    // -0.0 + 0.0 is +0.0: both zeros print the same.
    const double k = key + 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &k, sizeof bits);
    return bits;
}

}  // namespace

std::vector<double> sortedReference(const double* keys, int n) {
    std::vector<double> sorted(keys, keys + (n > 0 ? n : 0));
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

int firstWrongPosition(const double* reference, const double* result, int n) {
    for (int i = 0; i < n; ++i) {
        // == holds for -0.0 beside 0.0 and fails for a NaN.
        if (!(result[i] == reference[i])) return i;
    }
    return -1;
}

KeyPrint keyPrint(const double* keys, int n) {
    KeyPrint print;
    for (int i = 0; i < n; ++i)
        print.sum += mix(bitsOf(keys[i]));  // wraps modulo 2^64: the order of keys cannot matter
    print.count = n > 0 ? n : 0;
    return print;
}

bool looksSorted(const double* result, int n, const KeyPrint& input) {
    // One pass for both: a result of a million keys is read from memory once.
    KeyPrint print;
    bool ascending = true;
    for (int i = 0; i < n; ++i) {
        if (i > 0) ascending &= result[i - 1] <= result[i];  // false beside a NaN too
        print.sum += mix(bitsOf(result[i]));
    }
    print.count = n > 0 ? n : 0;
    return ascending && print == input;
}

}  // namespace kestrova
