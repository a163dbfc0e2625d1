// Ratios of times from rank tests and Hodges-Lehmann estimates on their logarithms.
#include "time_ratio.h"

#include <algorithm>
#include <cmath>

#include "hodges_lehmann.h"

namespace kestrova {

namespace {

// False for an empty list and for any zero, negative, infinite or NaN time, since any of these
// would make its logarithm infinite or NaN.
bool positiveTimes(const std::vector<double>& times) {
    return !times.empty() && std::all_of(times.begin(), times.end(),
                                         [](double t) { return t > 0 && std::isfinite(t); });
}

std::vector<double> logs(const std::vector<double>& times) {
    std::vector<double> result(times.size());
    std::transform(times.begin(), times.end(), result.begin(),
                   [](double t) { return std::log(t); });
    return result;
}

// Maps the log-scale estimate back to times: a value of -0.693 gives a ratio of exp(-0.693) ≈ 0.5,
// b taking half a's time; the p-value and its method pass through unchanged.
TimeRatio fromLogs(const Estimate& estimate, double p, TestMethod testMethod) {
    TimeRatio r;
    r.ratio = std::exp(estimate.value);
    r.low = std::exp(estimate.low);  // exp(-inf) is 0, exp(inf) is inf
    r.high = std::exp(estimate.high);
    r.coverage = estimate.coverage;
    r.intervalMethod = estimate.method;
    r.p = p;
    r.testMethod = testMethod;
    return r;
}

}  // namespace

TimeRatio compareTimes(const std::vector<double>& a, const std::vector<double>& b, double level) {
    if (!positiveTimes(a) || !positiveTimes(b)) return {};
    // On the log scale a constant ratio of times becomes a constant shift, which the rank methods
    // estimate.
    const std::vector<double> logA = logs(a), logB = logs(b);
    const Estimate shift = hodgesLehmannShift(logA, logB, level);
    // When no estimate could be made, the default result is returned and no rank test is run.
    if (shift.method == TestMethod::None) return {};
    const MannWhitney test = mannWhitney(logA, logB);
    return fromLogs(shift, test.p, test.method);
}

TimeRatio comparePairedTimes(const std::vector<double>& a, const std::vector<double>& b,
                             double level) {
    if (a.size() != b.size() || !positiveTimes(a) || !positiveTimes(b)) return {};
    std::vector<double> logRatios(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        logRatios[i] = std::log(b[i] / a[i]);
    const Estimate centre = hodgesLehmannCentre(logRatios, level);
    if (centre.method == TestMethod::None) return {};
    const SignedRank test = signedRank(logRatios);
    return fromLogs(centre, test.p, test.method);
}

}  // namespace kestrova
