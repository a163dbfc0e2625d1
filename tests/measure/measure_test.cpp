// kestrova-batch's measurement on its own: which sizes, in which order, and what a run keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "measure.h"
#include "schedule.h"
#include "sort.h"
#include "spacing.h"
#include "statistics.h"

namespace {

using namespace kestrova;

// Each round from shuffledRound must hold every (size, routine) pair exactly once. The same seed
// and round must give the same order again, while other rounds and another seed must give other
// orders.
TEST(Schedule, EachRoundTimesEveryPairOnceInAnOrderTheSeedRepeats) {
    const int sizes = 7, routines = 5;
    std::set<std::vector<std::pair<int, int>>> orders;
    for (int round = 0; round < 4; ++round) {
        const std::vector<Slot> slots = shuffledRound(sizes, routines, 42, round);
        std::vector<std::pair<int, int>> pairs;
        for (const Slot& s : slots)
            pairs.emplace_back(s.size, s.routine);
        std::vector<std::pair<int, int>> sorted = pairs;
        std::sort(sorted.begin(), sorted.end());
        // 7 sizes times 5 routines gives 35 pairs; once sorted, no two neighbours are equal, and
        // the ends are (0,0) and (6,4).
        ASSERT_EQ(sorted.size(), 35u);
        EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            << "no pair twice";
        EXPECT_EQ(sorted.front(), std::make_pair(0, 0));
        EXPECT_EQ(sorted.back(), std::make_pair(6, 4));
        orders.insert(pairs);
        const std::vector<Slot> again = shuffledRound(sizes, routines, 42, round);
        EXPECT_TRUE(std::equal(slots.begin(), slots.end(), again.begin(), [](Slot a, Slot b) {
            return a.size == b.size && a.routine == b.routine;
        })) << "the seed repeats the schedule";
    }
    // The four rounds of seed 42 gave four distinct orders, so the round number takes part in the
    // shuffle, not only the seed.
    EXPECT_EQ(orders.size(), 4u) << "each round has an order of its own";
    const std::vector<Slot> other = shuffledRound(sizes, routines, 43, 0);
    const std::vector<Slot> first = shuffledRound(sizes, routines, 42, 0);
    EXPECT_FALSE(std::equal(first.begin(), first.end(), other.begin(), [](Slot a, Slot b) {
        return a.size == b.size && a.routine == b.routine;
    })) << "another seed, another schedule";
    // Zero sizes make an empty round even with five routines.
    EXPECT_TRUE(shuffledRound(0, 5, 1, 0).empty());
}

TEST(Spacing, GeometricSizesRunAtEqualRatiosBetweenTheBounds) {
    struct Case {
        const char* name;
        double lower, upper;
        int points;
        std::vector<int> sizes;
    };
    // In the narrow case the ratio is 4^(1/4) ≈ 1.414, giving 1, 1.41, 2, 2.83, 4. The expected 1,
    // 1, 2, 3, 4 matches rounding of the inner sizes. In the last case the bounds 10.9 and 1000.5
    // become 10 and 1000, so the middle size is 100.
    const Case cases[] = {
        {"three decades in four steps", 1000, 1000000, 4, {1000, 10000, 100000, 1000000}},
        {"a narrow range repeats sizes", 1, 4, 5, {1, 1, 2, 3, 4}},
        {"one point", 10, 100, 1, {10}},
        {"fractional bounds are truncated", 10.9, 1000.5, 3, {10, 100, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometricSizes(c.lower, c.upper, c.points), c.sizes);
    }
    // Thirteen points over three decades step by 10^(3/12) = 10^0.25 ≈ 1.778. The 0.001 tolerance
    // allows for the sizes being whole numbers.
    const std::vector<int> thirteen = geometricSizes(1000, 1000000, 13);
    ASSERT_EQ(thirteen.size(), 13u);
    for (std::size_t i = 1; i < thirteen.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(thirteen[i]) / thirteen[i - 1], std::pow(10, 0.25), 0.001);
    }
    // From 0 to 5 in 11 points the steps are 0.5, and 0.5, 1.5, 2.5 come out as 0, 1, 2, so linear
    // sizes drop the fraction.
    EXPECT_EQ(plannedSizes(Spacing::linear, 0, 5, 11),
              (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5}))
        << "linear is the control window's sampling";
}

TEST(Statistics, AggregatesAreGoogleBenchmarks) {
    struct Case {
        const char* name;
        std::vector<double> values;
        double median, mean, min, max, stddev;
    };
    // stddev is the sample form over n - 1. For {4,1,3,2}: mean 2.5, squared deviations sum to 5,
    // and 5/3 gives sqrt(5/3). For {3,1,2}: 2/2 = 1. An even count's median averages the middle
    // two, 2 and 3, giving 2.5.
    const Case cases[] = {
        {"one batch", {5}, 5, 5, 5, 5, 0},
        {"odd count", {3, 1, 2}, 2, 2, 1, 3, 1},
        {"even count", {4, 1, 3, 2}, 2.5, 2.5, 1, 4, std::sqrt(5.0 / 3.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Aggregates a = aggregate(c.values);
        EXPECT_EQ(a.median, c.median);
        EXPECT_DOUBLE_EQ(a.mean, c.mean);
        EXPECT_EQ(a.min, c.min);
        EXPECT_EQ(a.max, c.max);
        EXPECT_DOUBLE_EQ(a.stddev, c.stddev);
        EXPECT_DOUBLE_EQ(a.cv, c.stddev / c.mean);
    }
    // A zero mean yields a cv of 0 instead of a division by zero.
    EXPECT_EQ(aggregate({0, 0}).cv, 0) << "no division by a zero mean";
}

TEST(Preemption, ATurnThatWaitedBeyondItsCpuTimeRunsAgain) {
    struct Case {
        const char* name;
        double wallNs, cpuNs;
        bool preempted;
    };
    // The cases bracket the rule. An extra 5 µs on 1 ms, or 0.9% on 100 ms, is not preemption. An
    // extra 4 ms on 1 ms, or 40 µs on a 10 µs turn, is.
    const Case cases[] = {
        {"all of it on the processor", 1e6, 1e6, false},
        {"the clocks' own difference", 1e6 + 5e3, 1e6, false},
        {"a share within the margin", 1e8 * 1.009, 1e8, false},
        {"a time slice lost", 1e6 + 4e6, 1e6, true},
        {"a short turn waited", 50e3, 10e3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preempted(c.wallNs, c.cpuNs), c.preempted);
    }
}

// A routine of the test's own: sorts, and sets the interruption flag the moment it has met
// `interruptKeys` different key files at one size, whichever turn of the schedule that is.
int interruptSize = -1;
std::size_t interruptKeys = 0;
// Distinct key files met at interruptSize. Being a set, a file sorted again is counted once, so
// the flag is raised by the count of files, not of calls.
std::set<std::vector<double>> keysSeen;
void interruptingSort(double* keys, int n) {
    if (n == interruptSize) {
        keysSeen.insert(std::vector<double>(keys, keys + n));
        // The flag is set only when the count equals interruptKeys exactly. It is not cleared
        // here; each test clears it after measure returns.
        if (keysSeen.size() == interruptKeys) interruptRequested = 1;
    }
    std::sort(keys, keys + n);
}

// Three geometric points between 50 and 150 give the sizes 50, 100 and 150, with two iterations of
// seed 7. A careful plan asks for three batches and the window's method for one.
MeasurePlan smallPlan(bool careful) {
    MeasurePlan plan;
    plan.inputs.lower = 50;
    plan.inputs.upper = 150;
    plan.inputs.points = 3;
    plan.inputs.iterations = 2;
    plan.inputs.seed = 7;
    plan.careful = careful;
    plan.batches = careful ? 3 : 1;
    plan.warmUp = 0;
    return plan;
}

// A console whose lines a test reads back.
struct Captured {
    std::FILE* file = std::tmpfile();
    ~Captured() { std::fclose(file); }
    std::string text() {
        std::string all;
        // Rewinding moves reading back to the first byte the console wrote. Switching a stream
        // from writing to reading also needs such a positioning call.
        std::rewind(file);
        char chunk[512];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            all.append(chunk, got);
        return all;
    }
};

// The built-in routines plus one plug-in make six points, each holding three wall and three cpu
// values, one per batch. Only the first five have a count of zero or more.
TEST(Measure, ACarefulRunGivesEveryPointOneBatchPerRoundAndItsCounts) {
    MeasurePlan plan = smallPlan(true);
    plan.counts = true;
    plan.routines.push_back(
        {"stdSort", -1, [](double* keys, int n) { std::sort(keys, keys + n); }});
    Captured out;
    Console console(out.file);
    Measurements m;
    ASSERT_EQ(measure(plan, console, m), RunEnd::completed);
    EXPECT_EQ(m.sizes, (std::vector<int>{50, 100, 150}));
    EXPECT_EQ(m.batches, 3);
    ASSERT_EQ(m.points.size(), 6u);
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        for (const PointResult& p : m.points[i]) {
            EXPECT_EQ(p.wall.size(), 3u);
            EXPECT_EQ(p.cpu.size(), 3u);
            EXPECT_EQ(p.count >= 0, i < 5) << "the five have counting twins, a plug-in none";
        }
    }
    EXPECT_EQ(out.text(), "") << "a careful run's progress goes to plan.progress, not the console";
}

TEST(Measure, CountsAreTheTwinsTalliesOnEachSizesKeys) {
    for (bool careful : {false, true}) {
        SCOPED_TRACE(careful ? "careful" : "window's method");
        MeasurePlan plan = smallPlan(careful);
        plan.counts = true;
        Captured out;
        Console console(out.file);
        Measurements m;
        ASSERT_EQ(measure(plan, console, m), RunEnd::completed);
        // The key file of seed 7, upper 150: each size counts on its prefix.
        std::vector<double> keys(150);
        // Regenerates the run's key file, so that each size can be counted on the same prefix the
        // run used.
        fillRandom(keys.data(), 150, 150, 7);
        for (std::size_t k = 0; k < m.sizes.size(); ++k) {
            const int size = m.sizes[k];
            std::vector<double> copy(keys.begin(), keys.begin() + size);
            long long count = 0;
            // The count is passed by reference and accumulates, so it is reset to zero before the
            // quick sort tally.
            insertionSortCount(copy.data(), size, count);
            EXPECT_EQ(m.points[0][k].count, count) << size;
            copy.assign(keys.begin(), keys.begin() + size);
            count = 0;
            quickSortCount(copy.data(), size, count);
            EXPECT_EQ(m.points[4][k].count, count) << size;
        }
    }
}

TEST(Measure, TheWindowsMethodSaysEachSizeAndRoutineAsTheWindowDoes) {
    MeasurePlan plan = smallPlan(false);
    // Built-ins 4 and 3 are given in that order. The console says "sort 4" first, so the number
    // printed is the routine's own and not its place in the plan.
    plan.routines = {builtinRoutines()[4], builtinRoutines()[3]};
    Captured out;
    Console console(out.file);
    Measurements m;
    ASSERT_EQ(measure(plan, console, m), RunEnd::completed);
    const std::string text = out.text();
    for (const char* line :
         {"\nSorting 50 files:\n  Done with sort 4 after ", "Sorting 150 files:\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
    EXPECT_NE(text.find("seconds. \n  Done with sort 3 after "), std::string::npos) << text;
    EXPECT_EQ(m.batches, 1);
}

TEST(Measure, AnInterruptionKeepsTheCompleteRoundsOrSizes) {
    struct Case {
        const char* name;
        bool careful;
        int size;          // the size whose keys interrupt
        std::size_t keys;  // at the how-manyth key file met there
        int batches;       // complete batches kept
        std::vector<int> sizes;
        std::string line;
    };
    // Careful case: each round sorts two files per size, so the third file at size 100 is in round
    // 1. Only round 0 is whole, giving one batch for each of the three sizes. Window case:
    // stopping at the first file of size 150 keeps sizes 50 and 100.
    const Case cases[] = {
        // Every repetition of every round sorts a key file of its own: with two repetitions a
        // round, the third file met at size 100 is round 1's, whichever turn that is.
        {"careful, during the second round",
         true,
         100,
         3,
         1,
         {50, 100, 150},
         "Interrupted: the run stopped; it keeps 1 complete round of 3."},
        {"window's method, at the last size",
         false,
         150,
         1,
         1,
         {50, 100},
         "Interrupted: the run stopped; it keeps 2 complete sizes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurePlan plan = smallPlan(c.careful);
        plan.routines = {{"interrupting", -1, interruptingSort}};
        interruptSize = c.size;
        interruptKeys = c.keys;
        keysSeen.clear();
        Captured out;
        Console console(out.file);
        Measurements m;
        EXPECT_EQ(measure(plan, console, m), RunEnd::interrupted);
        // Clears the global flag so that later runs do not start already interrupted.
        interruptRequested = 0;
        EXPECT_EQ(m.batches, c.batches);
        EXPECT_EQ(m.sizes, c.sizes);
        // points[0] is the plan's only routine, the interrupting one.
        ASSERT_EQ(m.points[0].size(), c.sizes.size());
        for (const PointResult& p : m.points[0])
            EXPECT_EQ(p.wall.size(), static_cast<std::size_t>(c.batches));
        EXPECT_NE(out.text().find(c.line), std::string::npos) << out.text();
    }
}

TEST(Measure, NothingCompleteIsNothingKept) {
    for (bool careful : {true, false}) {
        SCOPED_TRACE(careful ? "careful" : "window's method");
        MeasurePlan plan = smallPlan(careful);
        // With the flag raised before measure starts, no turn completes. The run keeps no size and
        // no point, and the console reports a stop "before any".
        interruptRequested = 1;
        Captured out;
        Console console(out.file);
        Measurements m;
        EXPECT_EQ(measure(plan, console, m), RunEnd::interrupted);
        interruptRequested = 0;
        EXPECT_TRUE(m.sizes.empty());
        for (const auto& points : m.points)
            EXPECT_TRUE(points.empty());
        EXPECT_NE(out.text().find("before any"), std::string::npos) << out.text();
    }
}

}  // namespace
