// Hodges-Lehmann estimates of a shift between two samples and of the centre of paired
// differences, with the distribution-free confidence intervals that go with the rank tests.
#pragma once

#include <limits>
#include <vector>

#include "rank_tests.h"

namespace kestrova {

struct Estimate {
    double value = std::numeric_limits<double>::quiet_NaN();  // NaN: no usable input
    // The interval; the whole line when the samples are too small to reach the level asked for.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    // The interval's own confidence: at least the level asked for when exact (the ranks come in
    // steps), about it when normal, 1 for the whole line.
    double coverage = 1;
    TestMethod method =
        TestMethod::None;  // of the interval: Exact, Normal, or None (no usable input)
};

// The shift of y against x: the median of the n1 * n2 differences y_j - x_i, with Moses' interval
// [d(k), d(n1 n2 + 1 - k)] between order statistics of the differences. k is the largest rank for
// which 2 P(U <= k - 1) <= 1 - level, from U's exact distribution when mannWhitney(x, y) is exact
// and from its normal approximation (tie-corrected, continuity corrected) otherwise, so that the
// interval leaves out 0 just when the test's p-value is at most 1 - level (exactly so without
// ties, nearly so with them). level lies in (0, 1); an empty sample, a value that is not finite
// or a level outside (0, 1) gives TestMethod::None. Cost: 8 n1 n2 bytes for the differences
// (std::bad_alloc if they do not fit) and O(n1 n2) expected time to select the order statistics
// with std::nth_element, no full sort: 1000 against 1000 take about 15 ms. When exact, add U's
// distribution up to n1 n2 / 2: about 20 ms at 100 against 100, once for those sizes.
Estimate hodgesLehmannShift(const std::vector<double>& x, const std::vector<double>& y,
                            double level = 0.95, Choice choice = Choice::ExactWhereCheap);

// The centre of paired differences d: the median of the n (n + 1) / 2 Walsh averages
// (d_i + d_j) / 2, i <= j, with the interval between their order statistics at ranks k and
// n (n + 1) / 2 + 1 - k from the signed-rank distribution. The interval uses every difference,
// zeros too; it is exact when n <= exactSignedRankLimit and there is no zero and no tie among
// the |d_i|, normal (tie-corrected, continuity corrected) otherwise. Empty, not finite or a
// level outside (0, 1): TestMethod::None. Cost: 4 n (n + 1) bytes and O(n^2) expected time (1000
// differences: about 8 ms).
Estimate hodgesLehmannCentre(const std::vector<double>& d, double level = 0.95,
                             Choice choice = Choice::ExactWhereCheap);

}  // namespace kestrova
