// Whether a routine's result is right: ascending, and the keys it was given. Checked after every
// timed turn, outside the timed interval, so that a wrong sort's times are never reported.
//
// Keys are finite doubles; -0.0 and 0.0 are the same key, in either order, as the routines'
// comparisons treat them. A NaN in a result is always wrong.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrova {

// The keys in ascending order, the reference a result is compared with: one per input, shared by
// every routine that sorts a copy of that input. Cost: a copy and std::sort, n log n.
std::vector<double> sortedReference(const double* keys, int n);

// The first position where `result` differs from `reference` (both n keys), or -1 when the
// result is right. Since the reference is the input sorted, that is the first position a correct
// sort would hold another key at: for 1 3 2 4 it is 1. Cost: one pass, no allocation.
int firstWrongPosition(const double* reference, const double* result, int n);

// A fingerprint of a multiset of keys: equal for any order of the same keys, and different for
// keys that differ (a key lost, added or changed) except with probability about 2^-64. It lets a
// run check results without a reference when every repetition sorts fresh keys, whose sorted
// form is not at hand; the fingerprint is taken when the keys are made.
struct KeyPrint {
    std::uint64_t sum = 0;
    int count = 0;
    bool operator==(const KeyPrint& o) const { return sum == o.sum && count == o.count; }
    bool operator!=(const KeyPrint& o) const { return !(*this == o); }
};
// Cost: one pass, no allocation.
KeyPrint keyPrint(const double* keys, int n);

// True when `result` (n keys) is ascending and has the fingerprint `input` of the keys it was
// given. Cost: one pass, no allocation. When false, the first wrong position takes the input
// itself: firstWrongPosition(sortedReference(input, n).data(), result, n).
bool looksSorted(const double* result, int n, const KeyPrint& input);

}  // namespace kestrova
