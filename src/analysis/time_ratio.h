// How much faster one routine is than another, as a ratio of times with its interval and its test,
// from the rank methods applied to the logarithms of the times.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "rank_tests.h"

namespace kestrova {

struct TimeRatio {
    // b's typical time over a's (below 1: b is faster), the exponential of a Hodges-Lehmann
    // estimate on the log scale; NaN when there was nothing to compare.
    double ratio = std::numeric_limits<double>::quiet_NaN();
    double low = 0;                                         // the interval at the level asked
    double high = std::numeric_limits<double>::infinity();  // for, [0, inf) when unreachable
    double coverage = 1;                                    // as Estimate::coverage
    TestMethod intervalMethod = TestMethod::None;
    double p = 1;  // the rank test's two-sided p-value of "a's and b's times are alike"
    TestMethod testMethod = TestMethod::None;

    // True when the interval has both ends: the batches were enough to reach the level.
    bool bounded() const { return low > 0 && std::isfinite(high); }
};

// Batches of two routines measured apart (or without a way to pair them): Mann-Whitney's test
// and the Hodges-Lehmann shift of log b - log a with Moses' interval, exponentiated. Times must
// be positive and finite; a time that is not, or an empty list, gives TestMethod::None, p = 1 and a
// NaN ratio. Cost: that of hodgesLehmannShift, 8 n_a n_b bytes and O(n_a n_b) time.
TimeRatio compareTimes(const std::vector<double>& a, const std::vector<double>& b,
                       double level = 0.95);

// Batches of two routines measured in the same rounds, a[i] and b[i] in round i: the signed-rank
// test and the Hodges-Lehmann centre of the per-round log(b[i] / a[i]), exponentiated. Dividing
// within a round takes out what the round shares, such as the machine's speed at the time, so
// this is sharper than compareTimes when rounds differ. Lists of different lengths, empty lists
// or times that are not positive and finite give TestMethod::None. Cost: that of
// hodgesLehmannCentre, 4 n (n + 1) bytes and O(n^2) time.
TimeRatio comparePairedTimes(const std::vector<double>& a, const std::vector<double>& b,
                             double level = 0.95);

}  // namespace kestrova
