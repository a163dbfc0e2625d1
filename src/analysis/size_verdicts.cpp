// Verdicts of one routine against another over the sizes of a run, Holm-corrected.
#include "size_verdicts.h"

#include <algorithm>
#include <cmath>

#include "holm.h"

namespace kestrova {

namespace {

// The batches whose times can be times: a 0 or a NaN would make every ratio of the size NaN.
std::vector<double> timesOnly(const std::vector<double>& batches) {
    std::vector<double> times;
    times.reserve(batches.size());
    for (double t : batches) {
        if (t > 0 && std::isfinite(t)) times.push_back(t);
    }
    return times;
}

}  // namespace

int roundsToJudge(int sizes, double alpha) {
    const double bound = alpha / std::max(1, sizes);
    int n = 1;
    while (n < 64 && 2 / std::ldexp(1.0, n) > bound)
        ++n;
    return std::max(n, minVerdictBatches);
}

namespace {

// Each size's ratio (b over a) with its batches left out, and the least p its test can give, or
// a negative one where it takes no part in the tests (compare); then Holm's correction over those
// that do and the verdicts. Where not even the least p of any size could pass the correction's
// first step, no size can be told apart whatever the times: those sizes are not tested, rather
// than "cannot be told apart", so that a gate knows it judged nothing there.
template <typename Compare>
std::vector<SizeVerdict> acrossSizes(const std::vector<std::vector<double>>& a,
                                     const std::vector<std::vector<double>>& b, double alpha,
                                     Compare compare) {
    const std::size_t sizes = std::min(a.size(), b.size());
    std::vector<SizeVerdict> verdicts(sizes);
    std::vector<double> tested;
    std::vector<std::size_t> where;
    double reachable = 1;
    for (std::size_t k = 0; k < sizes; ++k) {
        const double least = compare(a[k], b[k], verdicts[k]);
        if (least < 0) continue;
        tested.push_back(verdicts[k].ratio.p);
        where.push_back(k);
        reachable = std::min(reachable, least);
    }
    if (reachable * static_cast<double>(tested.size()) > alpha) return verdicts;
    const std::vector<double> adjusted = holmAdjusted(tested);
    for (std::size_t t = 0; t < where.size(); ++t) {
        SizeVerdict& v = verdicts[where[t]];
        v.adjustedP = adjusted[t];
        v.verdict = adjusted[t] > alpha   ? Verdict::alike
                    : v.ratio.ratio < 1.0 ? Verdict::faster
                                          : Verdict::slower;
    }
    return verdicts;
}

}  // namespace

std::vector<SizeVerdict> verdictsAcrossSizes(const std::vector<std::vector<double>>& a,
                                             const std::vector<std::vector<double>>& b,
                                             double alpha) {
    return acrossSizes(a, b, alpha, [](const auto& as, const auto& bs, SizeVerdict& v) {
        const std::vector<double> x = timesOnly(as), y = timesOnly(bs);
        v.leftOut = static_cast<int>(as.size() + bs.size() - x.size() - y.size());
        v.ratio = compareTimes(x, y);
        if (static_cast<int>(x.size()) < minVerdictBatches ||
            static_cast<int>(y.size()) < minVerdictBatches ||
            v.ratio.testMethod == TestMethod::None)
            return -1.0;
        // Every batch of one side below every batch of the other: 2 / C(n_x + n_y, n_x).
        double ways = 1;
        for (std::size_t i = 1; i <= x.size(); ++i)
            ways = ways * static_cast<double>(y.size() + i) / static_cast<double>(i);
        return 2 / ways;
    });
}

std::vector<SizeVerdict> pairedVerdictsAcrossSizes(const std::vector<std::vector<double>>& a,
                                                   const std::vector<std::vector<double>>& b,
                                                   double alpha) {
    return acrossSizes(a, b, alpha, [](const auto& as, const auto& bs, SizeVerdict& v) {
        if (as.size() != bs.size()) return -1.0;
        std::vector<double> x, y;
        for (std::size_t i = 0; i < as.size(); ++i) {
            if (as[i] > 0 && std::isfinite(as[i]) && bs[i] > 0 && std::isfinite(bs[i])) {
                x.push_back(as[i]);
                y.push_back(bs[i]);
            }
        }
        v.leftOut = static_cast<int>(as.size() - x.size());
        v.ratio = comparePairedTimes(x, y);
        if (static_cast<int>(x.size()) < minVerdictBatches ||
            v.ratio.testMethod == TestMethod::None)
            return -1.0;
        // Every round's ratio on one side of 1: 2 / 2^n.
        return 2 / std::ldexp(1.0, static_cast<int>(x.size()));
    });
}

const char* verdictWords(Verdict verdict) {
    switch (verdict) {
        case Verdict::faster:
            return "faster";
        case Verdict::slower:
            return "slower";
        case Verdict::alike:
            return "cannot be told apart";
        case Verdict::untested:
            break;
    }
    return "not tested";
}

bool changedBeyond(const SizeVerdict& v, double percent, bool slower) {
    // The interval's end nearest to no change.
    const double least = slower ? v.ratio.low - 1 : 1 / v.ratio.high - 1;
    return v.verdict == (slower ? Verdict::slower : Verdict::faster) && 100 * least > percent;
}

}  // namespace kestrova
