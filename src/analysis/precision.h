// How precisely a careful run has measured so far, and whether its rounds should go on: the
// resolution of each point and the rule that ends a run asked for a precision or a time budget.
#pragma once

#include <limits>
#include <vector>

namespace kestrova {

// The confidence level of a resolution in a run of `sizes` sizes: 1 - 0.05 / sizes, the level at
// which Holm's correction across the sizes judges its first and hardest question, so that an
// interval of that level leaving out "no change" is a difference the verdicts would call.
double resolutionLevel(int sizes);

// The half-width of an interval [low, high] of a ratio, on the log scale, as a percentage:
// 100 (sqrt(high / low) - 1). Infinite when the interval is unbounded or not an interval.
double halfWidthPercent(double low, double high);

// One point's resolution: the half-width (halfWidthPercent) of the interval of its typical time,
// the Hodges-Lehmann centre of its log times with the signed-rank interval at `level`. Infinite
// below the batches that interval needs, or with a time that cannot be a time.
double pointResolution(const std::vector<double>& times, double level);

// A pair's resolution: the half-width of the interval of b's time over a's, the Hodges-Lehmann
// centre of the per-round log ratios (comparePairedTimes) at `level`. a[i] and b[i] are round
// i's; infinite as pointResolution is, and for lists of different lengths.
double pairResolution(const std::vector<double>& a, const std::vector<double>& b, double level);

struct WorstResolution {
    double percent = std::numeric_limits<double>::infinity();
    int routine = -1;  // the point (or the pair's routine) with the widest interval; -1: none
    int size = -1;
};

// The widest resolution of a run, times[routine][size] its batches (nanoseconds, in the order
// run): of every point's own (pointResolution), or with a `reference` routine (>= 0) of every
// other routine's ratio to it at each size (pairResolution), as --relative-to compares them. The
// level is resolutionLevel of the run's sizes. No points: percent infinite, routine -1.
WorstResolution worstResolution(const std::vector<std::vector<std::vector<double>>>& times,
                                int reference);

// Whether every resolution worstResolution weighs is at most `percent`, looking first at point
// `hint` (routine * sizes + size index) and leaving there the first one found wider: a run that
// asks after every round mostly weighs one point, the one that held it back last time, instead
// of every point at a cost that grows with the square of the rounds.
bool resolvedTo(const std::vector<std::vector<std::vector<double>>>& times, int reference,
                double percent, int& hint);

// What a careful run with a goal is asked for. A goal of 0 is none.
struct PrecisionGoal {
    double percent = 0;  // --precision: every resolution at most this
    double seconds = 0;  // --time-budget: the rounds' time at most this
    int mostRounds = 1;  // --batches: never more rounds than this
};

// Why a run with a goal stopped its rounds, or notYet.
enum class RoundsEnd { notYet, reached, budgetSpent, mostRounds };

// "reached", "time budget", "most rounds" or "not yet", as the files say it.
const char* roundsEndWords(RoundsEnd end);

// Fewest rounds before a precision can count as reached: a verdict needs that many
// (minVerdictBatches), and an interval of fewer batches that happens to be narrow says little.
constexpr int leastPrecisionRounds = 5;

// After `rounds` complete rounds that took `seconds`, `resolved` when every resolution is at most
// the precision asked for: whether to stop. The precision is reached first; then the most rounds;
// then the budget, which ends the rounds when one more round of the average length would overrun
// it. A run with neither a precision nor a budget stops at its most rounds. Stopping on the
// resolution, never on what the times say about a difference, leaves the tests' error rates
// alone: twins stay twins however long the run goes on.
RoundsEnd roundsEnd(const PrecisionGoal& goal, int rounds, double seconds, bool resolved);

}  // namespace kestrova
