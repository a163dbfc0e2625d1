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

int batchesToJudge(int sizes, double alpha) {
    const double bound = alpha / std::max(1, sizes);
    // C(2n, n) grows fourfold a step; 2 / C(2n, n) falls below any sane bound by n = 40.
    double central = 2;  // C(2, 1)
    for (int n = 1; n < 64; ++n) {
        if (2 / central <= bound) return std::max(n, minVerdictBatches);
        central *= (2.0 * n + 1) * (2.0 * n + 2) / ((n + 1.0) * (n + 1.0));  // C(2n+2, n+1)
    }
    return 64;
}

std::vector<SizeVerdict> verdictsAcrossSizes(const std::vector<std::vector<double>>& a,
                                             const std::vector<std::vector<double>>& b,
                                             double alpha) {
    const std::size_t sizes = std::min(a.size(), b.size());
    std::vector<SizeVerdict> verdicts(sizes);
    std::vector<double> tested;
    std::vector<std::size_t> where;
    for (std::size_t k = 0; k < sizes; ++k) {
        const std::vector<double> x = timesOnly(a[k]), y = timesOnly(b[k]);
        verdicts[k].leftOut = static_cast<int>(a[k].size() + b[k].size() - x.size() - y.size());
        verdicts[k].ratio = compareTimes(x, y);
        const bool enough = static_cast<int>(x.size()) >= minVerdictBatches &&
                            static_cast<int>(y.size()) >= minVerdictBatches &&
                            verdicts[k].ratio.testMethod != TestMethod::None;
        if (!enough) continue;
        tested.push_back(verdicts[k].ratio.p);
        where.push_back(k);
    }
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
