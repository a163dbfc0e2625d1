// Resolutions of points and pairs from their Hodges-Lehmann intervals, and the rule that ends
// the rounds of a run with a goal.
#include "precision.h"

#include <algorithm>
#include <cmath>

#include "hodges_lehmann.h"
#include "size_verdicts.h"
#include "time_ratio.h"

namespace kestrova {

namespace {

constexpr double familyAlpha = 0.05;
static_assert(leastPrecisionRounds == minVerdictBatches, "a precision reached allows a verdict");
constexpr double infinite = std::numeric_limits<double>::infinity();

}  // namespace

double resolutionLevel(int sizes) {
    return 1 - familyAlpha / std::max(1, sizes);
}

double halfWidthPercent(double low, double high) {
    if (!(low > 0) || !std::isfinite(high) || !(high >= low)) return infinite;
    return 100 * (std::sqrt(high / low) - 1);
}

double pointResolution(const std::vector<double>& times, double level) {
    std::vector<double> logs;
    logs.reserve(times.size());
    for (double t : times) {
        if (!(t > 0) || !std::isfinite(t)) return infinite;
        logs.push_back(std::log(t));
    }
    const Estimate centre = hodgesLehmannCentre(logs, level);
    if (centre.method == TestMethod::None || !std::isfinite(centre.low) ||
        !std::isfinite(centre.high))
        return infinite;
    return halfWidthPercent(std::exp(centre.low), std::exp(centre.high));
}

double pairResolution(const std::vector<double>& a, const std::vector<double>& b, double level) {
    if (a.size() != b.size()) return infinite;
    const TimeRatio r = comparePairedTimes(a, b, level);
    if (r.intervalMethod == TestMethod::None || !r.bounded()) return infinite;
    return halfWidthPercent(r.low, r.high);
}

WorstResolution worstResolution(const std::vector<std::vector<std::vector<double>>>& times,
                                int reference) {
    WorstResolution worst;
    const int routines = static_cast<int>(times.size());
    const bool paired = reference >= 0 && reference < routines;
    std::size_t sizes = 0;
    for (const auto& routine : times)
        sizes = std::max(sizes, routine.size());
    const double level = resolutionLevel(static_cast<int>(sizes));
    bool first = true;
    for (int i = 0; i < routines; ++i) {
        if (paired && i == reference) continue;
        for (std::size_t k = 0; k < times[i].size(); ++k) {
            double percent = infinite;
            if (!paired) {
                percent = pointResolution(times[i][k], level);
            } else if (k < times[reference].size()) {
                percent = pairResolution(times[reference][k], times[i][k], level);
            }
            // The first point stands until a wider one comes; an unbounded one is the widest.
            if (first || percent > worst.percent) {
                worst = {percent, i, static_cast<int>(k)};
                first = false;
            }
        }
    }
    return worst;
}

const char* roundsEndWords(RoundsEnd end) {
    switch (end) {
        case RoundsEnd::reached:
            return "reached";
        case RoundsEnd::budgetSpent:
            return "time budget";
        case RoundsEnd::mostRounds:
            return "most rounds";
        case RoundsEnd::notYet:
            break;
    }
    return "not yet";
}

RoundsEnd roundsEnd(const PrecisionGoal& goal, int rounds, double seconds, double worst) {
    if (goal.percent > 0 && rounds >= leastPrecisionRounds && worst <= goal.percent)
        return RoundsEnd::reached;
    if (rounds >= goal.mostRounds) return RoundsEnd::mostRounds;
    if (goal.seconds > 0 && rounds > 0) {
        const double perRound = seconds / rounds;
        if (seconds + perRound > goal.seconds) return RoundsEnd::budgetSpent;
    }
    return RoundsEnd::notYet;
}

}  // namespace kestrova
