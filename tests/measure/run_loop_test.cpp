// The run loop on its own: the schedule of the shuffled rounds, what each method hands its sink,
// the counts, the preemption rule, and what a run keeps when it stops.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "keys.h"
#include "run_loop.h"
#include "schedule.h"
#include "sort.h"

namespace {

using namespace kestrova;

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
    EXPECT_EQ(orders.size(), 4u) << "each round has an order of its own";
    const std::vector<Slot> other = shuffledRound(sizes, routines, 43, 0);
    const std::vector<Slot> first = shuffledRound(sizes, routines, 42, 0);
    EXPECT_FALSE(std::equal(first.begin(), first.end(), other.begin(), [](Slot a, Slot b) {
        return a.size == b.size && a.routine == b.routine;
    })) << "another seed, another schedule";
    EXPECT_TRUE(shuffledRound(0, 5, 1, 0).empty());
}

TEST(Preemption, ATurnThatWaitedBeyondItsCpuTimeRunsAgain) {
    struct Case {
        const char* name;
        double wallNs, cpuNs;
        bool preempted;
    };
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

// A sink that keeps every call, for a test to read back.
struct Log : RunSink {
    std::vector<int> sizes;
    std::uint32_t seed = 0;
    std::vector<MeasuredTurn> turns;
    std::vector<int> sizesStarted;
    std::vector<std::vector<long long>> counts;  // [routine][size]
    std::vector<int> rounds;
    Completion kept;
    bool stoppedEarly = false;
    std::string wrong;

    void started(std::uint32_t s, const std::vector<int>& z) override {
        seed = s;
        sizes = z;
    }
    void sizeStarts(int k) override { sizesStarted.push_back(k); }
    void turnMeasured(const MeasuredTurn& t) override { turns.push_back(t); }
    void countMeasured(int routine, int k, long long count) override {
        if (counts.size() <= static_cast<std::size_t>(routine)) counts.resize(routine + 1);
        if (counts[routine].size() <= static_cast<std::size_t>(k))
            counts[routine].resize(k + 1, -1);
        counts[routine][k] = count;
    }
    void roundDone(int round) override { rounds.push_back(round); }
    void stopped(const Completion& c) override {
        kept = c;
        stoppedEarly = true;
    }
    void wrongResult(const std::string& what) override { wrong = what; }

    // Batches of routine i at size index k.
    int batchesOf(int i, int k) const {
        return static_cast<int>(
            std::count_if(turns.begin(), turns.end(),
                          [&](const MeasuredTurn& t) { return t.routine == i && t.size == k; }));
    }
};

// A routine of the test's own: sorts, and sets the interruption flag the moment it has met
// `interruptKeys` different key files at one size, whichever turn of the schedule that is.
int interruptSize = -1;
std::size_t interruptKeys = 0;
std::set<std::vector<double>> keysSeen;
void interruptingSort(double* keys, int n) {
    if (n == interruptSize) {
        keysSeen.insert(std::vector<double>(keys, keys + n));
        if (keysSeen.size() == interruptKeys) interruptRequested = 1;
    }
    std::sort(keys, keys + n);
}

RunPlan smallPlan(bool careful) {
    RunPlan plan;
    plan.inputs.lower = 50;
    plan.inputs.upper = 150;
    plan.inputs.points = 3;
    plan.inputs.iterations = 2;
    plan.inputs.seed = 7;
    plan.method = careful ? Method::shuffledRounds : Method::sizeBySize;
    plan.batches = careful ? 3 : 1;
    plan.warmUp = 0;
    return plan;
}

// A console whose lines a test reads back.
struct Captured {
    std::FILE* file = std::tmpfile();
    Console console{file};
    ~Captured() { std::fclose(file); }
    std::string text() {
        std::string all;
        std::rewind(file);
        char chunk[512];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            all.append(chunk, got);
        return all;
    }
};

TEST(RunLoop, ShuffledRoundsGiveEveryPointOneBatchPerRoundAndItsCounts) {
    RunPlan plan = smallPlan(true);
    plan.counts = true;
    plan.routines.push_back(
        pluginRoutine("stdSort", [](double* keys, int n) { std::sort(keys, keys + n); }));
    Captured out;
    Log log;
    RunLoop loop(plan, out.console, log);
    ASSERT_EQ(loop.run(), RunEnd::completed);
    EXPECT_EQ(log.seed, 7u);
    EXPECT_EQ(log.sizes, (std::vector<int>{50, 100, 150}));
    EXPECT_EQ(log.rounds, (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(log.batchesOf(i, k), 3);
            const bool counted = static_cast<std::size_t>(i) < log.counts.size() &&
                                 static_cast<std::size_t>(k) < log.counts[i].size() &&
                                 log.counts[i][k] >= 0;
            EXPECT_EQ(counted, i < 5) << "the five have counting twins, a plug-in none";
        }
    }
    for (const MeasuredTurn& t : log.turns) {
        EXPECT_GE(t.batch, 0);
        EXPECT_LT(t.batch, 3);
        EXPECT_GT(t.wallNs, 0);
    }
    EXPECT_FALSE(log.stoppedEarly);
    EXPECT_EQ(out.text(), "") << "the rounds' progress goes to plan.progress, not the console";
}

TEST(RunLoop, CountsAreTheTwinsTalliesOnEachSizesKeys) {
    for (bool careful : {false, true}) {
        SCOPED_TRACE(careful ? "shuffled rounds" : "size by size");
        RunPlan plan = smallPlan(careful);
        plan.counts = true;
        Captured out;
        Log log;
        RunLoop loop(plan, out.console, log);
        ASSERT_EQ(loop.run(), RunEnd::completed);
        // The key file of seed 7, upper 150: each size counts on its prefix.
        std::vector<double> keys(150);
        fillRandom(keys.data(), 150, 150, 7);
        for (std::size_t k = 0; k < log.sizes.size(); ++k) {
            const int size = log.sizes[k];
            std::vector<double> copy(keys.begin(), keys.begin() + size);
            long long count = 0;
            insertionSortCount(copy.data(), size, count);
            EXPECT_EQ(log.counts[0][k], count) << size;
            copy.assign(keys.begin(), keys.begin() + size);
            count = 0;
            quickSortCount(copy.data(), size, count);
            EXPECT_EQ(log.counts[4][k], count) << size;
        }
    }
}

TEST(RunLoop, SizeBySizeSaysEachSizeAndRoutineAsTheWindowDoes) {
    RunPlan plan = smallPlan(false);
    plan.routines = {builtinRoutines()[4], builtinRoutines()[3]};
    Captured out;
    Log log;
    RunLoop loop(plan, out.console, log);
    ASSERT_EQ(loop.run(), RunEnd::completed);
    const std::string text = out.text();
    for (const char* line :
         {"\nSorting 50 files:\n  Done with sort 4 after ", "Sorting 150 files:\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
    EXPECT_NE(text.find("seconds. \n  Done with sort 3 after "), std::string::npos) << text;
    EXPECT_EQ(log.sizesStarted, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(log.turns.size(), 6u);
    EXPECT_EQ(log.turns[0].routine, 0);
    EXPECT_EQ(log.turns[1].routine, 1);
    EXPECT_EQ(log.turns[5].size, 2);
}

TEST(RunLoop, AnInterruptionKeepsTheCompleteRoundsOrSizes) {
    struct Case {
        const char* name;
        bool careful;
        int size;          // the size whose keys interrupt
        std::size_t keys;  // at the how-manyth key file met there
        int rounds, sizes;
    };
    const Case cases[] = {
        // Every repetition of every round sorts a key file of its own: with two repetitions a
        // round, the third file met at size 100 is round 1's, whichever turn that is.
        {"shuffled rounds, during the second round", true, 100, 3, 1, 3},
        {"size by size, at the last size", false, 150, 1, 0, 2},
        {"size by size, at the first size", false, 50, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPlan plan = smallPlan(c.careful);
        plan.routines = {pluginRoutine("interrupting", interruptingSort)};
        interruptSize = c.size;
        interruptKeys = c.keys;
        keysSeen.clear();
        Captured out;
        Log log;
        RunLoop loop(plan, out.console, log);
        EXPECT_EQ(loop.run(), RunEnd::interrupted);
        interruptRequested = 0;
        ASSERT_TRUE(log.stoppedEarly);
        EXPECT_EQ(log.kept.why, RunEnd::interrupted);
        EXPECT_EQ(log.kept.shuffledRounds, c.careful);
        EXPECT_EQ(log.kept.rounds, c.rounds);
        EXPECT_EQ(log.kept.sizes, c.sizes);
        EXPECT_EQ(data, nullptr) << "the key file outlived its run";
    }
}

TEST(RunLoop, AnInterruptionBeforeTheFirstTurnKeepsNothing) {
    for (bool careful : {true, false}) {
        SCOPED_TRACE(careful ? "shuffled rounds" : "size by size");
        RunPlan plan = smallPlan(careful);
        interruptRequested = 1;
        Captured out;
        Log log;
        RunLoop loop(plan, out.console, log);
        EXPECT_EQ(loop.run(), RunEnd::interrupted);
        interruptRequested = 0;
        EXPECT_TRUE(log.turns.empty());
        EXPECT_EQ(log.kept.sizes, 0);
        EXPECT_EQ(log.kept.rounds, 0);
    }
}

TEST(RunLoop, AWrongResultNamesTheRoutineTheSizeAndThePosition) {
    for (bool careful : {true, false}) {
        SCOPED_TRACE(careful ? "shuffled rounds" : "size by size");
        RunPlan plan = smallPlan(careful);
        // Sorts, then lowers its first key: a key its input never held.
        plan.routines = {pluginRoutine("lowering", [](double* keys, int n) {
            std::sort(keys, keys + n);
            if (n > 0) keys[0] -= 1.0;
        })};
        Captured out;
        Log log;
        RunLoop loop(plan, out.console, log);
        EXPECT_EQ(loop.run(), RunEnd::wrongResult);
        EXPECT_EQ(log.wrong.rfind("lowering sorted ", 0), 0u) << log.wrong;
        EXPECT_NE(log.wrong.find(" keys wrongly: position 0 holds "), std::string::npos)
            << log.wrong;
        plan.checkResults = false;
        Log unchecked;
        RunLoop trusting(plan, out.console, unchecked);
        EXPECT_EQ(trusting.run(), RunEnd::completed) << "the control window checks nothing";
    }
}

// A routine of the test's own that sleeps once: in the first call it meets at `sleepSize`.
int sleepSize = -1;
bool slept = false;
void sleepsOnceSort(double* keys, int n) {
    if (n == sleepSize && !slept) {
        slept = true;
        const timespec pause{0, 30'000'000};
        nanosleep(&pause, nullptr);
    }
    std::sort(keys, keys + n);
}

// Judged by the clocks alone, a turn's sleep is time it lost (preempted or not, the clocks
// cannot tell): the turn runs again, and the time kept is the run that did not sleep. The sleep
// alone, 30 ms in a turn of two sorts of 100 keys, is far beyond the margin, so the rerun does
// not wait on the machine's load.
TEST(RunLoop, ATurnThatLostTimeRunsAgainAndTheCleanRunIsKept) {
    RunPlan plan = smallPlan(true);
    plan.batches = 1;
    plan.kernelEvidence = false;
    plan.routines = {pluginRoutine("sleepsOnce", sleepsOnceSort)};
    sleepSize = 100;
    slept = false;
    Captured out;
    Log log;
    RunLoop loop(plan, out.console, log);
    ASSERT_EQ(loop.run(), RunEnd::completed);
    ASSERT_TRUE(slept);
    ASSERT_EQ(log.turns.size(), 3u);
    for (const MeasuredTurn& t : log.turns) {
        if (log.sizes[t.size] != 100) continue;
        EXPECT_GE(t.reruns, 1) << "the turn that slept ran again";
        EXPECT_LT(t.wallNs, 15e6) << "the time kept is not the one that slept (15 ms a sort)";
    }
}

// With a goal the rounds stop on their own: a budget no round fits after the first, a precision
// any bounded interval meets (over 3 sizes the signed-rank interval at 1 - 0.05 / 3 of a pair's
// ratios, which never tie, is bounded from 7 rounds on, 2 / 2^7 being the first p below
// 0.05 / 3), or the most rounds before either.
TEST(RunLoop, RoundsWithAGoalStopWhenItIsMet) {
    const double anyWidth = 1e300;
    const struct {
        const char* name;
        PrecisionGoal goal;
        int reference, batches, rounds;
    } cases[] = {
        {"a budget spent by the first round", {0, 1e-9, 0}, -1, 40, 1},
        {"every pair's interval bounded", {anyWidth, 0, 0}, 0, 40, 7},
        {"the most rounds first", {anyWidth, 0, 0}, 0, 6, 6},
        {"no goal: every round planned", {0, 0, 0}, -1, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunPlan plan = smallPlan(true);
        plan.routines = {builtinRoutines()[4], builtinRoutines()[3]};
        plan.goal = c.goal;
        plan.reference = c.reference;
        plan.batches = c.batches;
        Captured out;
        Log log;
        RunLoop loop(plan, out.console, log);
        ASSERT_EQ(loop.run(), RunEnd::completed);
        std::vector<int> rounds(static_cast<std::size_t>(c.rounds));
        for (int b = 0; b < c.rounds; ++b)
            rounds[static_cast<std::size_t>(b)] = b;
        EXPECT_EQ(log.rounds, rounds);
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(log.batchesOf(i, k), c.rounds) << "complete rounds only";
        EXPECT_FALSE(log.stoppedEarly);
    }
}

}  // namespace
