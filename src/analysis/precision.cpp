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

// The family-wise error rate that resolutionLevel splits across the sizes: 3 sizes give a level of
// 1 - 0.05 / 3, about 0.983.
constexpr double familyAlpha = 0.05;
static_assert(leastPrecisionRounds == minVerdictBatches, "a precision reached allows a verdict");
constexpr double infinite = std::numeric_limits<double>::infinity();

}  // namespace

double resolutionLevel(int sizes) {
    // A count of zero or below is taken as one size, giving 0.95 rather than a division by zero.
    return 1 - familyAlpha / std::max(1, sizes);
}

double halfWidthPercent(double low, double high) {
    // Negated comparisons so a NaN bound also gives infinite. Example: [0.9, 1.1] gives
    // sqrt(1.2222) = 1.1055, about 10.6 %.
    if (!(low > 0) || !std::isfinite(high) || !(high >= low)) return infinite;
    return 100 * (std::sqrt(high / low) - 1);
}

double pointResolution(const std::vector<double>& times, double level) {
    std::vector<double> logs;
    logs.reserve(times.size());
    for (double t : times) {
        // One impossible time makes the whole point unresolvable instead of being dropped from it.
        if (!(t > 0) || !std::isfinite(t)) return infinite;
        logs.push_back(std::log(t));
    }
    // The centre is taken on log times, so exp of its ends bounds the typical time as a ratio
    // scale.
    const Estimate centre = hodgesLehmannCentre(logs, level);
    if (centre.method == TestMethod::None || !std::isfinite(centre.low) ||
        !std::isfinite(centre.high))
        return infinite;
    return halfWidthPercent(std::exp(centre.low), std::exp(centre.high));
}

double pairResolution(const std::vector<double>& a, const std::vector<double>& b, double level) {
    // The ratios pair round i of a with round i of b, which needs one round of each.
    if (a.size() != b.size()) return infinite;
    const TimeRatio r = comparePairedTimes(a, b, level);
    if (r.intervalMethod == TestMethod::None || !r.bounded()) return infinite;
    return halfWidthPercent(r.low, r.high);
}

namespace {

// Point p's resolution (routine * sizes + size index) as worstResolution weighs it; NaN for the
// reference itself, which is no point of its own there.
double resolutionOf(const std::vector<std::vector<std::vector<double>>>& times, int reference,
                    std::size_t sizes, std::size_t p, double level) {
    // Points run routine by routine: with 4 sizes, p = 6 is routine 1, size 2.
    const std::size_t i = p / sizes, k = p % sizes;
    const bool paired = reference >= 0 && static_cast<std::size_t>(reference) < times.size();
    if (paired && i == static_cast<std::size_t>(reference)) return std::nan("");
    // A routine with fewer sizes than the run's widest has no point here, and it is skipped as the
    // reference is.
    if (k >= times[i].size()) return std::nan("");
    if (!paired) return pointResolution(times[i][k], level);
    // The routine has this size but the reference does not: the pair cannot be resolved.
    if (k >= times[reference].size()) return infinite;
    return pairResolution(times[reference][k], times[i][k], level);
}

std::size_t sizesOf(const std::vector<std::vector<std::vector<double>>>& times) {
    std::size_t sizes = 0;
    for (const auto& routine : times)
        sizes = std::max(sizes, routine.size());
    return sizes;
}

}  // namespace

bool resolvedTo(const std::vector<std::vector<std::vector<double>>>& times, int reference,
                double percent, int& hint) {
    const std::size_t sizes = sizesOf(times);
    const std::size_t points = sizes * times.size();
    if (points == 0) return false;
    const double level = resolutionLevel(static_cast<int>(sizes));
    // A hint outside the points starts the search at point 0.
    const std::size_t first =
        hint >= 0 && static_cast<std::size_t>(hint) < points ? static_cast<std::size_t>(hint) : 0;
    for (std::size_t n = 0; n < points; ++n) {
        // Wraps around so every point is weighed once, beginning at the hint.
        const std::size_t p = (first + n) % points;
        const double r = resolutionOf(times, reference, sizes, p, level);
        if (r > percent) {
            // The next call starts at this point, the one most likely still too wide.
            hint = static_cast<int>(p);
            return false;
        }
    }
    return true;
}

WorstResolution worstResolution(const std::vector<std::vector<std::vector<double>>>& times,
                                int reference) {
    WorstResolution worst;
    const std::size_t sizes = sizesOf(times);
    const double level = resolutionLevel(static_cast<int>(sizes));
    bool first = true;
    for (std::size_t p = 0; p < sizes * times.size(); ++p) {
        const double percent = resolutionOf(times, reference, sizes, p, level);
        // Skipped points leave worst at its defaults when every point is skipped: percent
        // infinite, routine -1.
        if (std::isnan(percent)) continue;
        // The first point stands until a wider one comes; an unbounded one is the widest.
        if (first || percent > worst.percent) {
            worst = {percent, static_cast<int>(p / sizes), static_cast<int>(p % sizes)};
            first = false;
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
        // Falls through to the shared return, which also answers for any value outside the
        // enumeration.
        case RoundsEnd::notYet:
            break;
    }
    return "not yet";
}

RoundsEnd roundsEnd(const PrecisionGoal& goal, int rounds, double seconds, bool resolved) {
    // Only a positive precision can be reached, so `resolved` counts for nothing without one.
    if (goal.percent > 0 && rounds >= leastPrecisionRounds && resolved) return RoundsEnd::reached;
    if (rounds >= goal.mostRounds) return RoundsEnd::mostRounds;
    if (goal.seconds > 0 && rounds > 0) {
        // rounds > 0 keeps this from dividing by zero. Example: budget 45 s; 3 rounds in 30 s give
        // 10 s each, 40 s <= 45 s, so notYet; 4 rounds in 40 s predict 50 s, budgetSpent.
        const double perRound = seconds / rounds;
        if (seconds + perRound > goal.seconds) return RoundsEnd::budgetSpent;
    }
    return RoundsEnd::notYet;
}

}  // namespace kestrova
