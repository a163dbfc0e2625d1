// The resolution of points and pairs, the rule that ends a run's rounds, and what stopping on
// the resolution does to the verdicts: twins stay twins, a small real difference is found.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "precision.h"
#include "size_verdicts.h"
#include "splitmix.h"

namespace {

using namespace kestrova;
using Batches = std::vector<double>;
constexpr double inf = std::numeric_limits<double>::infinity();

// A resolution as expected: equal when infinite, within rounding otherwise.
void expectPercent(double got, double expected) {
    if (std::isinf(expected)) {
        EXPECT_EQ(got, expected);
    } else {
        EXPECT_NEAR(got, expected, 1e-9 * (1 + expected));
    }
}

// Times whose logs step by 0.01: at the 90 % level five of them bound the signed-rank interval
// by their least and greatest (the exact null puts 2 / 32 below the first Walsh average), so
// the resolution is exp(0.02) - 1.
Batches steps(double base, int n) {
    Batches times;
    for (int i = 0; i < n; ++i)
        times.push_back(base * std::exp(0.01 * i));
    return times;
}

TEST(Precision, TheLevelIsHolmsFirstStepAcrossTheSizes) {
    const struct {
        int sizes;
        double level;
    } cases[] = {{1, 0.95}, {10, 0.995}, {13, 1 - 0.05 / 13}, {0, 0.95}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(resolutionLevel(c.sizes), c.level) << c.sizes;
}

TEST(Precision, HalfWidthsOnTheLogScale) {
    const struct {
        const char* name;
        double low, high, percent;
    } cases[] = {
        {"symmetric on the log scale", 1 / 1.1, 1.1, 10},
        {"a point", 2, 2, 0},
        {"unbounded above", 0.9, inf, inf},
        {"unbounded below", 0, 1.1, inf},
        {"not an interval", 1.1, 0.9, inf},
        {"not a number", std::nan(""), 1, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPercent(halfWidthPercent(c.low, c.high), c.percent);
    }
}

TEST(Precision, PointAndPairResolutions) {
    const double stepped = 100 * (std::exp(0.02) - 1);
    const Batches drifting = {100, 150, 90, 200, 120};  // the machine's speed wandering
    Batches follower;  // the same wander, 3 % more, with the stepped ratios
    for (std::size_t i = 0; i < drifting.size(); ++i)
        follower.push_back(drifting[i] * 1.03 * std::exp(0.01 * static_cast<double>(i)));
    const struct {
        const char* name;
        double got, expected;
    } cases[] = {
        {"a point's own interval", pointResolution(steps(1e6, 5), 0.9), stepped},
        {"independent of the unit", pointResolution(steps(3.5, 5), 0.9), stepped},
        {"every batch alike", pointResolution({7, 7, 7, 7, 7, 7}, 0.9), 0},
        {"too few batches for the level", pointResolution(steps(1, 5), 0.95), inf},
        {"a time that cannot be a time", pointResolution({1, 2, 0, 3, 4}, 0.9), inf},
        {"no batches", pointResolution({}, 0.9), inf},
        // Divided round by round, what the rounds share drops out of the pair.
        {"a pair's ratio", pairResolution(drifting, follower, 0.9), stepped},
        {"the pair's own points are wide", pointResolution(drifting, 0.9) > 30 ? 1.0 : 0.0, 1},
        {"pairs of different lengths", pairResolution({1, 2, 3, 4, 5}, {1, 2, 3, 4}, 0.9), inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPercent(c.got, c.expected);
    }
}

TEST(Precision, MoreBatchesOfTheSameSpreadResolveFiner) {
    double previous = inf;
    for (int n : {9, 15, 25, 41}) {
        Batches times;
        for (int i = 0; i < n; ++i)
            times.push_back(100 * std::exp(0.05 * std::sin(1.7 * i)));
        const double r = pointResolution(times, 0.99);
        EXPECT_LT(r, previous) << n << " batches";
        previous = r;
    }
}

TEST(Precision, TheWidestPointOrPairIsTheRunsResolution) {
    const Batches even = steps(100, 12);
    Batches wide = even;
    wide[3] *= 1.5;
    wide[8] /= 1.4;
    // [routine][size]
    const std::vector<std::vector<Batches>> times = {
        {even, even},
        {even, wide},
        {even, even},
    };
    const double level = resolutionLevel(2);
    const struct {
        const char* name;
        int reference;
        int routine, size;
        double percent;
    } cases[] = {
        {"points' own", -1, 1, 1, pointResolution(wide, level)},
        {"ratios to routine 0", 0, 1, 1, pairResolution(even, wide, level)},
        // Routine 1's wide batches now divide the others: both of them are as wide there.
        {"ratios to routine 1", 1, 0, 1, pairResolution(wide, even, level)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorstResolution w = worstResolution(times, c.reference);
        EXPECT_EQ(w.routine, c.routine);
        EXPECT_EQ(w.size, c.size);
        EXPECT_DOUBLE_EQ(w.percent, c.percent);
        EXPECT_TRUE(std::isfinite(w.percent));
    }
    const WorstResolution none = worstResolution({}, -1);
    EXPECT_EQ(none.routine, -1);
    EXPECT_EQ(none.percent, inf);
    // One point too short for its interval makes the whole run unresolved.
    std::vector<std::vector<Batches>> shortOne = times;
    shortOne[2][0] = {1, 2, 3};
    EXPECT_EQ(worstResolution(shortOne, -1).percent, inf);
    EXPECT_EQ(worstResolution(shortOne, -1).routine, 2);
}

TEST(Precision, WhenTheRoundsStop) {
    const struct {
        const char* name;
        PrecisionGoal goal;
        int rounds;
        double seconds;
        bool resolved;
        RoundsEnd end;
    } cases[] = {
        {"reached", {2, 0, 1000}, 12, 5, true, RoundsEnd::reached},
        {"not yet", {2, 0, 1000}, 12, 5, false, RoundsEnd::notYet},
        {"narrow too early to count",
         {2, 0, 1000},
         leastPrecisionRounds - 1,
         1,
         true,
         RoundsEnd::notYet},
        {"narrow as early as counts",
         {2, 0, 1000},
         leastPrecisionRounds,
         1,
         true,
         RoundsEnd::reached},
        {"the most rounds", {2, 0, 40}, 40, 5, false, RoundsEnd::mostRounds},
        {"reached on the last round", {2, 0, 40}, 40, 5, true, RoundsEnd::reached},
        // 3 s a round: 9 s spent, one more would end at 12.
        {"a round more would overrun", {0, 10, 1000}, 3, 9, false, RoundsEnd::budgetSpent},
        {"a round more fits", {0, 10, 1000}, 3, 6, false, RoundsEnd::notYet},
        {"the first round alone overran", {0, 10, 1000}, 1, 12, false, RoundsEnd::budgetSpent},
        {"precision before the budget", {2, 10, 1000}, 6, 9.5, true, RoundsEnd::reached},
        {"budget before the precision", {2, 10, 1000}, 6, 9.5, false, RoundsEnd::budgetSpent},
        {"resolved means nothing without a precision",
         {0, 10, 1000},
         6,
         1,
         true,
         RoundsEnd::notYet},
        {"no goal runs every round", {0, 0, 9}, 8, 100, false, RoundsEnd::notYet},
        {"no goal, the last round", {0, 0, 9}, 9, 100, false, RoundsEnd::mostRounds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(roundsEndWords(roundsEnd(c.goal, c.rounds, c.seconds, c.resolved)),
                     roundsEndWords(c.end));
    }
}

// Asked after every round, the check starts where the last one stopped and agrees with the
// widest resolution whatever point it starts from.
TEST(Precision, ResolvedToAgreesWithTheWidestFromAnyStart) {
    const Batches even = steps(100, 12);
    Batches wide = even;
    wide[3] *= 1.5;
    wide[8] /= 1.4;
    const std::vector<std::vector<Batches>> times = {{even, even}, {even, wide}, {even, even}};
    for (int reference : {-1, 0, 1}) {
        const WorstResolution worst = worstResolution(times, reference);
        const int widest = worst.routine * 2 + worst.size;
        for (int hint = -1; hint < 7; ++hint) {
            SCOPED_TRACE(testing::Message() << "reference " << reference << ", hint " << hint);
            int at = hint;
            EXPECT_FALSE(resolvedTo(times, reference, worst.percent * 0.99, at));
            if (hint == widest) {
                EXPECT_EQ(at, widest) << "it looks where it was told first";
            }
            at = hint;
            EXPECT_TRUE(resolvedTo(times, reference, worst.percent, at));
        }
    }
    int at = 0;
    EXPECT_FALSE(resolvedTo({}, -1, 50, at)) << "nothing measured is not resolved";
}

// Simulated runs of two routines whose per-round ratio varies by `noise` (log standard
// deviation) around `ratio`, over 10 sizes, the rounds going on until the pairs reach `percent`:
// the share of (size, run) pairs called slower.
double calledSlower(double ratio, double noise, double percent, int runs) {
    SplitMix64 draws(20240229);
    const auto uniform = [&] { return (static_cast<double>(draws.next() >> 11) + 0.5) / 0x1p53; };
    const auto normal = [&] {
        return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform());
    };
    const int sizes = 10;
    int slower = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::vector<Batches>> times(2, std::vector<Batches>(sizes));
        const PrecisionGoal goal{percent, 0, 400};
        for (int rounds = 1;; ++rounds) {
            for (int k = 0; k < sizes; ++k) {
                // The round's own speed lands on both routines alike.
                const double speed = 1e5 * std::exp(0.1 * normal());
                times[0][k].push_back(speed * std::exp(noise * normal()));
                times[1][k].push_back(speed * ratio * std::exp(noise * normal()));
            }
            int hint = 0;
            if (roundsEnd(goal, rounds, 0, resolvedTo(times, 0, percent, hint)) !=
                RoundsEnd::notYet)
                break;
        }
        for (const SizeVerdict& v : pairedVerdictsAcrossSizes(times[0], times[1]))
            slower += v.verdict == Verdict::slower ? 1 : 0;
    }
    return static_cast<double>(slower) / (runs * sizes);
}

// The rounds stop on how wide the intervals are, never on what they say of a difference: twins
// are called different no more often than the test's own level allows, and a difference half as
// large again as the precision asked for is found nearly everywhere.
TEST(Precision, StoppingOnTheResolutionKeepsTheVerdictsHonest) {
    const struct {
        const char* name;
        double ratio, least, most;
    } cases[] = {
        {"identical twins", 1.0, 0, 0.05},
        {"3 % slower at a precision of 2 %", 1.03, 0.95, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double share = calledSlower(c.ratio, 0.02, 2, 40);
        EXPECT_GE(share, c.least);
        EXPECT_LE(share, c.most);
    }
}

}  // namespace
