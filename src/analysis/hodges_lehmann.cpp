// Hodges-Lehmann estimates and their intervals, by selection among pairwise differences and
// Walsh averages.
#include "hodges_lehmann.h"

#include <algorithm>
#include <cmath>

#include "normal.h"
#include "ranks.h"

namespace kestrova {

namespace {

// Leaves values[r] holding the value of rank r (from 0) for each r in [rank, rankEnd), which are
// ascending, distinct and inside [first, last): each std::nth_element splits the range for the
// ranks on either side, so a handful of ranks costs a few linear passes, not a sort.
void selectRanks(std::vector<double>& values, std::size_t first, std::size_t last,
                 const std::size_t* rank, const std::size_t* rankEnd) {
    if (rank == rankEnd) return;
    const std::size_t* middle = rank + (rankEnd - rank) / 2;
    const auto begin = values.begin();
    std::nth_element(begin + static_cast<std::ptrdiff_t>(first),
                     begin + static_cast<std::ptrdiff_t>(*middle),
                     begin + static_cast<std::ptrdiff_t>(last));
    selectRanks(values, first, *middle, rank, middle);
    selectRanks(values, *middle + 1, last, middle + 1, rankEnd);
}

// Where the interval's ends sit among the ordered values: ranks k and count + 1 - k (from 1),
// k = 0 for the whole line.
struct Ends {
    std::size_t k = 0;
    double coverage = 1;
};

// The largest k with 2 P(T <= k - 1) <= alpha for a statistic T with the null probabilities
// P(T = t), t = 0.., covering at least the lower half of its range.
Ends exactEnds(const std::vector<double>& null, double alpha) {
    // Tail sums that are alpha / 2 in exact arithmetic may round a hair above it.
    const double limit = alpha * (1 + 1e-12);
    Ends e;
    double tail = 0;
    for (std::size_t t = 0; t < null.size() && 2 * (tail + null[t]) <= limit; ++t) {
        tail += null[t];
        e.k = t + 1;
    }
    if (e.k > 0) e.coverage = 1 - 2 * tail;
    return e;
}

// The same from the normal approximation of a statistic on 0..count with standard deviation sd,
// continuity corrected as the tests are: P(T <= k - 1) ~ Phi((k - 1/2 - count / 2) / sd).
Ends normalEnds(std::size_t count, double sd, double alpha) {
    const double half = static_cast<double>(count) / 2;
    const double k = std::floor(half + 0.5 - normalQuantile(1 - alpha / 2) * sd);
    Ends e;
    if (k < 1) return e;
    // Every value tied (sd = 0): the interval closes on the middle.
    e.k = std::min(static_cast<std::size_t>(k), (count + 1) / 2);
    if (sd > 0) e.coverage = 1 - 2 * normalCdf((static_cast<double>(e.k) - 0.5 - half) / sd);
    return e;
}

// The median of values and the interval at ends, selecting only the ranks they need.
Estimate summarise(std::vector<double>& values, Ends ends, TestMethod method) {
    const std::size_t count = values.size();
    std::vector<std::size_t> ranks = {(count - 1) / 2, count / 2};
    if (ends.k > 0) {
        ranks.push_back(ends.k - 1);
        ranks.push_back(count - ends.k);
    }
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    selectRanks(values, 0, count, ranks.data(), ranks.data() + ranks.size());

    Estimate e;
    e.value = (values[(count - 1) / 2] + values[count / 2]) / 2;
    if (ends.k > 0) {
        e.low = values[ends.k - 1];
        e.high = values[count - ends.k];
    }
    e.coverage = ends.coverage;
    e.method = method;
    return e;
}

bool validLevel(double level) {
    return level > 0 && level < 1;
}

}  // namespace

Estimate hodgesLehmannShift(const std::vector<double>& x, const std::vector<double>& y,
                            double level, Choice choice) {
    if (!validLevel(level)) return {};
    // Only U's spread and ties: the p-value is not needed here.
    const MannWhitney test = mannWhitney(x, y, Choice::NormalOnly);
    if (test.method == TestMethod::None) return {};
    std::vector<double> differences;
    differences.reserve(x.size() * y.size());
    for (double b : y)
        for (double a : x)
            differences.push_back(b - a);
    const std::size_t count = differences.size();
    const double alpha = 1 - level;
    if (mannWhitneyIsExact(x.size(), y.size(), test.ties, choice)) {
        const std::vector<double> null = mannWhitneyNull(
            static_cast<int>(x.size()), static_cast<int>(y.size()), static_cast<int>(count / 2));
        return summarise(differences, exactEnds(null, alpha), TestMethod::Exact);
    }
    return summarise(differences, normalEnds(count, test.sd, alpha), TestMethod::Normal);
}

Estimate hodgesLehmannCentre(const std::vector<double>& d, double level, Choice choice) {
    if (!validLevel(level) || d.empty() || !allFinite(d)) return {};
    const std::size_t n = d.size();
    std::vector<double> sizes(n);
    std::transform(d.begin(), d.end(), sizes.begin(), [](double v) { return std::fabs(v); });
    const Ranking ranking = rankValues(sizes);
    const bool zeros = std::find(d.begin(), d.end(), 0.0) != d.end();

    std::vector<double> averages;
    averages.reserve(n * (n + 1) / 2);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j)
            averages.push_back(0.5 * (d[i] + d[j]));
    const std::size_t count = averages.size();
    const double alpha = 1 - level;
    if (signedRankIsExact(n, ranking.tieTerm > 0 || zeros, choice)) {
        const std::vector<double> null =
            signedRankNull(static_cast<int>(n), static_cast<int>(count / 2));
        return summarise(averages, exactEnds(null, alpha), TestMethod::Exact);
    }
    const double m = static_cast<double>(n);
    const double sd = std::sqrt(m * (m + 1) * (2 * m + 1) / 24 - ranking.tieTerm / 48);
    return summarise(averages, normalEnds(count, sd, alpha), TestMethod::Normal);
}

}  // namespace kestrova
