// What the sort tests share: keys compared bit for bit, adapters that run each routine on an
// exact-size copy, and the worked examples' form and keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sort.h"

using Keys = std::vector<double>;

// The gap list the program hands to shellSort.
inline const std::vector<int> shell = {1093, 364, 121, 40, 13, 4, 1};

inline int sizeOf(const Keys& keys) {
    return static_cast<int>(keys.size());
}

// 0.0 and -0.0 compare equal but differ in their bits: the one way to see where equal keys went.
inline std::uint64_t bitsOf(double key) {
    std::uint64_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    return bits;
}

inline std::string show(const Keys& keys) {
    std::string text = "{";
    char buffer[32];
    const std::size_t shown = std::min<std::size_t>(keys.size(), 20);
    for (std::size_t k = 0; k < shown; ++k) {
        std::snprintf(buffer, sizeof buffer, "%s%g", k ? ", " : "", keys[k]);  // %g shows -0
        text += buffer;
    }
    if (shown < keys.size()) text += ", ... (" + std::to_string(keys.size()) + " keys)";
    return text + "}";
}

// Bit-exact: every key, including the sign of each zero, at its position.
inline ::testing::AssertionResult sameBits(const Keys& actual, const Keys& expected) {
    if (actual.size() == expected.size() &&
        std::equal(actual.begin(), actual.end(), expected.begin(),
                   [](double a, double b) { return bitsOf(a) == bitsOf(b); })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << show(actual) << ", want " << show(expected);
}

// Where the order of equal keys is free: equal values position by position, and the same keys
// (bit patterns) overall, so that no key was lost, doubled or changed.
inline ::testing::AssertionResult sameValuesSameKeys(const Keys& actual, const Keys& expected) {
    auto bitsSorted = [](const Keys& keys) {
        std::vector<std::uint64_t> bits;
        for (const double key : keys)
            bits.push_back(bitsOf(key));
        std::sort(bits.begin(), bits.end());
        return bits;
    };
    if (actual.size() == expected.size() &&
        std::equal(actual.begin(), actual.end(), expected.begin()) &&
        bitsSorted(actual) == bitsSorted(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << show(actual) << ", want " << show(expected);
}

// What one call leaves behind.
struct Outcome {
    Keys sorted;          // the array after an in-place sort, or the array a merge returns
    Keys leftBehind;      // merge sorts only: the input array after the call
    long long count = 0;  // tally added by a counting twin
};

// Far above 32 bits: a routine that resets or narrows the tally is caught.
inline constexpr long long kTallyStart = 1LL << 40;

// The adapters run one routine on an exact-size copy (so AddressSanitizer sees any stray read) and
// collect its outcome. `right` is used by the merges only.
template <void (*Sort)(double*, int)>
Outcome inPlace(const Keys& keys, const Keys&) {
    Outcome outcome;
    outcome.sorted = keys;
    Sort(outcome.sorted.data(), sizeOf(keys));
    return outcome;
}

template <void (*Sort)(double*, int, long long&)>
Outcome inPlaceCount(const Keys& keys, const Keys&) {
    Outcome outcome;
    outcome.sorted = keys;
    long long count = kTallyStart;
    Sort(outcome.sorted.data(), sizeOf(keys), count);
    outcome.count = count - kTallyStart;
    return outcome;
}

inline void shellSortShell(double* array, int size) {
    shellSort(array, size, shell);
}
inline void shellSortGap4(double* array, int size) {
    shellSort(array, size, {4});
}
inline void shellSortCountShell(double* array, int size, long long& count) {
    shellSortCount(array, size, shell, count);
}
inline void shellSortCountGap4(double* array, int size, long long& count) {
    shellSortCount(array, size, {4}, count);
}

inline Outcome runMerge(const Keys& left, const Keys& right) {
    double* merged = merge(left.data(), right.data(), sizeOf(left), sizeOf(right));
    Outcome outcome;
    outcome.sorted.assign(merged, merged + left.size() + right.size());
    delete[] merged;
    return outcome;
}

inline Outcome runMergeCount(const Keys& left, const Keys& right) {
    long long count = kTallyStart;
    double* merged = mergeCount(left.data(), right.data(), sizeOf(left), sizeOf(right), count);
    Outcome outcome;
    outcome.sorted.assign(merged, merged + left.size() + right.size());
    outcome.count = count - kTallyStart;
    delete[] merged;
    return outcome;
}

inline Outcome runMergeSort(const Keys& keys, const Keys&) {
    Outcome outcome;
    outcome.leftBehind = keys;
    double* sorted = mergeSort(outcome.leftBehind.data(), sizeOf(keys));
    outcome.sorted.assign(sorted, sorted + keys.size());
    delete[] sorted;
    return outcome;
}

inline Outcome runMergeSortCount(const Keys& keys, const Keys&) {
    Outcome outcome;
    outcome.leftBehind = keys;
    long long count = kTallyStart;
    double* sorted = mergeSortCount(outcome.leftBehind.data(), sizeOf(keys), count);
    outcome.sorted.assign(sorted, sorted + keys.size());
    outcome.count = count - kTallyStart;
    delete[] sorted;
    return outcome;
}

using Adapter = Outcome (*)(const Keys&, const Keys&);

// A worked example: the keys (and the right run of a merge), and what the routine leaves.
struct Example {
    const char* name;
    Adapter run;
    Keys keys;
    Keys right;  // merges only
    Keys sorted;
    std::optional<Keys> leftBehind;
    std::optional<long long> count;
};

inline void checkExamples(const Example* begin, const Example* end) {
    for (const Example* example = begin; example != end; ++example) {
        SCOPED_TRACE(example->name);
        const Outcome outcome = example->run(example->keys, example->right);
        EXPECT_TRUE(sameBits(outcome.sorted, example->sorted));
        if (example->leftBehind) {
            EXPECT_TRUE(sameBits(outcome.leftBehind, *example->leftBehind));
        }
        if (example->count) {
            EXPECT_EQ(outcome.count, *example->count);
        }
    }
}

inline const Keys nineToZero = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
inline const Keys zeroToNine = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// A one-gap list shows the gap-4 pass on its own: only the chain 0, 4, 8 is ordered.
inline const Keys afterGap4 = {1, 8, 7, 6, 5, 4, 3, 2, 9, 0};
