// Two-sided rank tests: Mann-Whitney's U for two independent samples and Wilcoxon's signed rank for
// paired differences, each exact for small clean samples and normal otherwise.
#pragma once

#include <cstddef>
#include <vector>

namespace kestrova {

// How a p-value or an interval was found.
enum class TestMethod {
    Exact,   // the statistic's permutation distribution, counted
    Normal,  // the normal approximation: ties taken out of the variance, continuity corrected
    None,    // no usable input (an empty sample, a value that is not finite): p is 1
};

// Which distribution the caller wants: the exact one wherever it is valid and cheap, or the normal
// approximation always (to compare with published approximate values, or to bound the cost).
enum class Choice { ExactWhereCheap, NormalOnly };

// The exact distribution of U is counted when n1 * n2 is at most this and no value is tied. Its
// cost is at most (n1 * n2)^2 / 2 multiply-adds: 3e3 for 9 batches against 9, 5e7 (about 20 ms,
// once for all comparisons of those sizes) for a hundred against a hundred, the limit. Past it
// the normal approximation is close and on
// the safe side: between equal samples of 100 it is 0.0008 from the exact p-value at worst and,
// in the tail, larger by 7 % at p = 0.001 (twice as large at 9 against 9: hence exact). Only for
// very unequal samples (a few values against thousands) is it far off, mostly conservative.
constexpr int exactMannWhitneyLimit = 10000;

// The exact distribution of the signed-rank statistic is counted for at most this many nonzero
// differences with no ties in their sizes. Its cost is n^3 / 4 additions at most, 2e6 (under a
// millisecond) here; the normal approximation, larger than the exact p-value in the tail, is 7 %
// larger at p = 0.001 from here on, as the U test's is past its limit (30 % at n = 50).
constexpr int exactSignedRankLimit = 200;

// Whether the U test of n1 against n2 values counts the exact distribution: no ties, n1 * n2 at
// most exactMannWhitneyLimit, and the caller left the choice to us. The shift's interval follows
// the same rule.
bool mannWhitneyIsExact(std::size_t n1, std::size_t n2, bool ties, Choice choice);

// Whether the signed-rank test of n nonzero differences counts the exact distribution: no ties
// among their sizes, n at most exactSignedRankLimit, and the caller left the choice to us.
bool signedRankIsExact(std::size_t n, bool ties, Choice choice);

struct MannWhitney {
    double u = 0;  // pairs (i, j) with x_i > y_j, a tie counting 1/2: between 0 and n1 * n2
    double p = 1;  // two-sided: how often a difference as large would come from one population
    TestMethod method = TestMethod::None;
    double sd = 0;      // U's standard deviation under that hypothesis, ties taken out
    bool ties = false;  // some values were equal, which rules the exact distribution out
};

// Tests whether x and y come from one population, against a shift either way. Exact (the
// permutation distribution of U) when no value is tied and n1 * n2 <= exactMannWhitneyLimit;
// otherwise the normal approximation with the tie-corrected variance and a continuity
// correction, as scipy.stats.mannwhitneyu(method="asymptotic") computes it. An empty sample or a
// value that is not finite gives TestMethod::None, U = 0 and p = 1. Cost: a sort of the n1 + n2
// values, plus the exact distribution up to min(U, n1 * n2 - U) when exact.
MannWhitney mannWhitney(const std::vector<double>& x, const std::vector<double>& y,
                        Choice choice = Choice::ExactWhereCheap);

struct SignedRank {
    double wPlus = 0;  // the sum of the ranks of |d_i| over the positive d_i, zeros left out
    int n = 0;         // how many differences were ranked: the nonzero ones
    double p = 1;      // two-sided: how often a sum as far from n (n + 1) / 4 would come by chance
    TestMethod method = TestMethod::None;
    double sd = 0;      // W+'s standard deviation when each sign is a coin toss, ties taken out
    bool ties = false;  // some nonzero differences had equal sizes
};

// Tests whether paired differences d are symmetric about 0. Zeros are dropped first (Wilcoxon's
// own rule): a pair that came out equal says nothing about which side is larger, and the signs of
// the rest are still fair coins under the hypothesis, so the test of the n nonzero differences is
// exact whenever n <= exactSignedRankLimit and their sizes have no ties; otherwise it is the
// normal approximation with the tie-corrected variance and a continuity correction that never
// crosses the mean (scipy.stats.wilcoxon(correction=True) alike, except that it keeps p at 1 when
// W+ is within 1/2 of its mean). All zeros: TestMethod::Exact, n = 0, p = 1. Empty or not finite:
// TestMethod::None, p = 1. Cost: a sort of the n sizes, plus n * min(W+, W-) additions when exact.
SignedRank signedRank(const std::vector<double>& d, Choice choice = Choice::ExactWhereCheap);

// P(U = u) for u = 0..upTo when n1 x's and n2 y's with no ties come in random order (U counts
// the pairs where the x is larger); u past n1 * n2 has probability 0. Counted by adding one y at
// a time: the largest of j x's and k y's is an x with probability j / (j + k), and then it beats
// all k y's. Probabilities, not counts, so nothing overflows. Cost: n1 * n2 * (upTo + 1)
// multiply-adds and (min(n1, n2) + 1) * (upTo + 1) doubles; the longest distribution counted
// for the last pair of sizes is kept per thread, so that a run's many comparisons of equal
// numbers of batches count it once. Empty when upTo < 0.
std::vector<double> mannWhitneyNull(int n1, int n2, int upTo);

// P(W+ = w) for w = 0..upTo when each of the ranks 1..n is counted with probability 1/2 (the
// signed-rank statistic of n untied nonzero differences). Cost: n * (upTo + 1) additions.
// Empty when upTo < 0.
std::vector<double> signedRankNull(int n, int upTo);

}  // namespace kestrova
