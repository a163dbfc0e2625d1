// Verdicts of one routine against another over the sizes of a run, Holm-corrected.
#include "size_verdicts.h"

#include <algorithm>

#include "holm.h"

namespace kestrova {

std::vector<SizeVerdict> verdictsAcrossSizes(const std::vector<std::vector<double>>& a,
                                             const std::vector<std::vector<double>>& b,
                                             double alpha) {
    const std::size_t sizes = std::min(a.size(), b.size());
    std::vector<SizeVerdict> verdicts(sizes);
    std::vector<double> tested;
    std::vector<std::size_t> where;
    for (std::size_t k = 0; k < sizes; ++k) {
        verdicts[k].ratio = compareTimes(a[k], b[k]);
        const bool enough = static_cast<int>(a[k].size()) >= minVerdictBatches &&
                            static_cast<int>(b[k].size()) >= minVerdictBatches &&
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
