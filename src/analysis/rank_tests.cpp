// Mann-Whitney's U test and Wilcoxon's signed-rank test, exact and normal.
#include "rank_tests.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "normal.h"
#include "ranks.h"

namespace kestrova {

namespace {

// Two-sided p of a statistic `distance` from its mean with standard deviation sd. The continuity
// correction shrinks the distance by 1/2 but never past 0, so a statistic at its mean gives p = 1.
double normalP(double distance, double sd) {
    if (!(sd > 0)) return 1;  // every value tied: nothing tells the samples apart
    const double a = std::fabs(distance);
    const double z = (a - std::min(0.5, a)) / sd;
    return std::min(1.0, 2 * normalUpperTail(z));
}

// Two-sided exact p of a statistic symmetric about total / 2, from its null probabilities up to
// the nearer tail's value.
double exactP(const std::vector<double>& nullUpToTail) {
    const double tail = std::accumulate(nullUpToTail.begin(), nullUpToTail.end(), 0.0);
    return std::min(1.0, 2 * tail);
}

}  // namespace

std::vector<double> mannWhitneyNull(int n1, int n2, int upTo) {
    if (upTo < 0) return {};
    // U's distribution is the same with the samples' roles swapped; rows for the smaller one.
    const int m = std::max(0, std::min(n1, n2)), n = std::max(n1, n2);
    const std::size_t width = static_cast<std::size_t>(upTo) + 1;
    // A run compares many pairs of routines with the same numbers of batches, and each interval
    // needs half the distribution: the longest one counted for the last sizes is kept, per
    // thread. A probability does not depend on how far the counting went.
    struct Counted {
        int m = -1, n = -1;
        std::vector<double> p;
    };
    thread_local Counted last;
    if (last.m == m && last.n == n && last.p.size() >= width)
        return std::vector<double>(last.p.begin(), last.p.begin() + static_cast<long>(width));

    // Row j: P(U = u) for j x's against the k y's added so far. With no y yet, U is 0.
    std::vector<double> rows(static_cast<std::size_t>(m + 1) * width, 0.0);
    for (int j = 0; j <= m; ++j)
        rows[j * width] = 1;
    for (int k = 1; k <= n; ++k) {
        // Row 0 (no x) stays at U = 0. Row j - 1 is already at k y's when row j reads it.
        for (int j = 1; j <= m; ++j) {
            double* row = &rows[j * width];
            const double* fewer = &rows[(j - 1) * width];
            const double xLargest = static_cast<double>(j) / (j + k);
            const double yLargest = static_cast<double>(k) / (j + k);
            for (int u = upTo; u >= k; --u)
                row[u] = yLargest * row[u] + xLargest * fewer[u - k];
            for (int u = std::min(k - 1, upTo); u >= 0; --u)
                row[u] *= yLargest;
        }
    }
    std::vector<double> p(rows.begin() + static_cast<std::ptrdiff_t>(m * width), rows.end());
    last = {m, n, p};
    return p;
}

std::vector<double> signedRankNull(int n, int upTo) {
    if (upTo < 0) return {};
    std::vector<double> p(static_cast<std::size_t>(upTo) + 1, 0.0);
    p[0] = 1;
    // Rank k joins W+ or not, with probability 1/2 each.
    for (int k = 1; k <= n; ++k) {
        for (int w = upTo; w >= k; --w)
            p[w] = 0.5 * (p[w] + p[w - k]);
        for (int w = std::min(k - 1, upTo); w >= 0; --w)
            p[w] *= 0.5;
    }
    return p;
}

bool mannWhitneyIsExact(std::size_t n1, std::size_t n2, bool ties, Choice choice) {
    return choice == Choice::ExactWhereCheap && !ties &&
           static_cast<double>(n1) * static_cast<double>(n2) <= exactMannWhitneyLimit;
}

bool signedRankIsExact(std::size_t n, bool ties, Choice choice) {
    return choice == Choice::ExactWhereCheap && !ties && n <= exactSignedRankLimit;
}

MannWhitney mannWhitney(const std::vector<double>& x, const std::vector<double>& y, Choice choice) {
    MannWhitney r;
    if (x.empty() || y.empty() || !allFinite(x) || !allFinite(y)) return r;
    std::vector<double> pooled(x);
    pooled.insert(pooled.end(), y.begin(), y.end());
    const Ranking ranking = rankValues(pooled);
    const double n1 = static_cast<double>(x.size()), n2 = static_cast<double>(y.size());
    const double n = n1 + n2, pairs = n1 * n2;
    const double rankSum = std::accumulate(
        ranking.ranks.begin(), ranking.ranks.begin() + static_cast<long>(x.size()), 0.0);
    r.u = rankSum - n1 * (n1 + 1) / 2;
    r.sd = std::sqrt(std::max(0.0, pairs / 12 * ((n + 1) - ranking.tieTerm / (n * (n - 1)))));
    r.ties = ranking.tieTerm > 0;
    if (mannWhitneyIsExact(x.size(), y.size(), r.ties, choice)) {
        const int nearer = static_cast<int>(std::min(r.u, pairs - r.u));
        r.p =
            exactP(mannWhitneyNull(static_cast<int>(x.size()), static_cast<int>(y.size()), nearer));
        r.method = TestMethod::Exact;
    } else {
        r.p = normalP(r.u - pairs / 2, r.sd);
        r.method = TestMethod::Normal;
    }
    return r;
}

SignedRank signedRank(const std::vector<double>& d, Choice choice) {
    SignedRank r;
    if (d.empty() || !allFinite(d)) return r;
    std::vector<double> sizes;
    std::vector<bool> positive;
    for (double v : d) {
        if (v == 0) continue;
        sizes.push_back(std::fabs(v));
        positive.push_back(v > 0);
    }
    r.n = static_cast<int>(sizes.size());
    if (r.n == 0) {  // the statistic's only value is 0
        r.method = TestMethod::Exact;
        return r;
    }
    const Ranking ranking = rankValues(sizes);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (positive[i]) r.wPlus += ranking.ranks[i];
    const double n = r.n, total = n * (n + 1) / 2;
    r.sd = std::sqrt(n * (n + 1) * (2 * n + 1) / 24 - ranking.tieTerm / 48);
    r.ties = ranking.tieTerm > 0;
    if (signedRankIsExact(sizes.size(), r.ties, choice)) {
        r.p = exactP(signedRankNull(r.n, static_cast<int>(std::min(r.wPlus, total - r.wPlus))));
        r.method = TestMethod::Exact;
    } else {
        r.p = normalP(r.wPlus - total / 2, r.sd);
        r.method = TestMethod::Normal;
    }
    return r;
}

}  // namespace kestrova
