// The worker's messages weighed against the plan without a process: each sequence a run can send
// passes to its end, and each that no run can send is refused at the message that makes it so,
// with the words that say what it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "message_check.h"

namespace {

using namespace kestrova;

using Step = std::function<std::string(MessageCheck&)>;

// Two routines (the first with a counting twin, the second a plug-in) at three sizes.
RunShape shape(bool rounds, bool counts = true) {
    RunShape s;
    s.routines = 2;
    s.sizes = {10, 20, 30};
    // Only routine 0 may send counts; a count of routine 1 is refused as having no counting twin.
    s.counted = {true, false};
    s.rounds = rounds;
    // A careful run plans two rounds and a size-by-size run one; with the two routines and three
    // sizes this makes the 12 turns that an early end in a careful run is measured against.
    s.batches = rounds ? 2 : 1;
    s.counts = counts;
    // Calibration goes with rounds, so each careful round must be opened by a calibration of that
    // same round before its turns.
    s.calibrate = rounds;
    return s;
}

// A careful run of at most four rounds, which stops when its goal is met (`aimed`) or not.
RunShape fourRounds(bool aimed, bool counts) {
    RunShape s = shape(true, counts);
    // Four rounds raise the planned turns to 2 × 3 × 4 = 24, so the two-round careful sequence
    // falls 12 short unless `aimed` lets the run stop once its goal is met.
    s.batches = 4;
    s.aimed = aimed;
    return s;
}

MeasuredTurn turn(int routine, int k, int batch = 0) {
    MeasuredTurn t;
    t.routine = routine;
    t.size = k;
    t.batch = batch;
    // Finite, non-negative times, so only the cases that set their own times are refused for them.
    t.wallNs = 1000;
    t.cpuNs = 900;
    return t;
}

Step start() {
    // The same three sizes as `shape` plans; a start with any other list is refused.
    return [](MessageCheck& c) { return c.started({10, 20, 30}); };
}
Step turnOf(int routine, int k, int batch = 0) {
    return [=](MessageCheck& c) { return c.turn(turn(routine, k, batch)); };
}
Step countOf(int routine, int k) {
    return [=](MessageCheck& c) { return c.count(routine, k, 42); };
}
Step ended(RunEnd end = RunEnd::completed) {
    // The reason is passed as an int so that a case can send a value that is no RunEnd, such as 7.
    return [=](MessageCheck& c) { return c.ended(static_cast<int>(end)); };
}

// A whole size by size run: each size's turns, then its count.
std::vector<Step> sizeBySizeRun() {
    // Ten steps: the start, then three per size.
    std::vector<Step> steps{start()};
    for (int k = 0; k < 3; ++k)
        steps.insert(steps.end(), {turnOf(0, k), turnOf(1, k), countOf(0, k)});
    return steps;
}

// A whole careful run: the warm-up, two rounds with their calibrations, then the counts.
std::vector<Step> carefulRun() {
    // Twenty-one steps: the start, the warm-up, two rounds of eight (calibration, six turns,
    // done), then three counts.
    std::vector<Step> steps{start(), [](MessageCheck& c) { return c.warmedUp(0.3); }};
    for (int b = 0; b < 2; ++b) {
        steps.push_back(
            [=](MessageCheck& c) { return c.calibrated(b, 5000, 5000, KernelEvidence{}); });
        // Within a round the sizes go from the largest index down, routine 1 before routine 0, and
        // the check takes that order too.
        for (int k = 2; k >= 0; --k)
            steps.insert(steps.end(), {turnOf(1, k, b), turnOf(0, k, b)});
        // The counts come only after the last round is said done; sent any earlier they are
        // refused as coming before their turns.
        steps.push_back([=](MessageCheck& c) { return c.roundDone(b); });
    }
    for (int k = 0; k < 3; ++k)
        steps.push_back(countOf(0, k));
    return steps;
}

// `steps` up to and without the last `drop`, then `more`.
std::vector<Step> cut(std::vector<Step> steps, std::size_t drop, std::vector<Step> more) {
    // `drop` must not exceed the step count; a drop of 0 only appends `more`.
    steps.resize(steps.size() - drop);
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

TEST(MessageCheck, EverySequenceARunSendsPassesToItsEnd) {
    struct Case {
        const char* name;
        RunShape shape;
        std::vector<Step> steps;
    };
    // The kept sizes claimed by the stop in "stopped after a size", where cutting five of ten
    // steps leaves the start and size 0's two turns and count, then routine 0's turn at size 1.
    // One complete size is accepted although size 1 was already being measured.
    Completion kept;
    kept.why = RunEnd::interrupted;
    kept.sizes = 1;
    // In "a wrong result", cutting 13 of 21 steps leaves the start, the warm-up, round 0's
    // calibration and five of its six turns; the wrong result and an end giving that same reason
    // then pass.
    const Case cases[] = {
        {"size by size", shape(false), cut(sizeBySizeRun(), 0, {ended()})},
        {"careful", shape(true), cut(carefulRun(), 0, {ended()})},
        {"a goal met after two of four rounds", fourRounds(true, true),
         cut(carefulRun(), 0, {ended()})},
        {"stopped after a size", shape(false),
         cut(sizeBySizeRun(), 5,
             {[=](MessageCheck& c) { return c.stopped(kept); }, ended(RunEnd::interrupted)})},
        {"a wrong result", shape(true),
         cut(carefulRun(), 13,
             {[](MessageCheck& c) { return c.wrongResult("x sorted 10 keys wrongly"); },
              ended(RunEnd::wrongResult)})},
        {"memory ran out before the start",
         shape(false),
         {[](MessageCheck& c) {
              // A stop that keeps nothing is accepted even before the start, and the end must then
              // name out of memory.
              Completion nothing;
              nothing.why = RunEnd::outOfMemory;
              return c.stopped(nothing);
          },
          ended(RunEnd::outOfMemory)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh check per case, so no state carries from one sequence to the next.
        MessageCheck check(c.shape);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            ASSERT_EQ(c.steps[i](check), "") << "message " << i;
    }
}

TEST(MessageCheck, AMessageNoRunSendsIsRefusedAndSaidWhatItWas) {
    struct Case {
        const char* name;
        RunShape shape;
        std::vector<Step> steps;  // the last one refused
        std::string what;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds routine 0's turn at size index 0 with the given times, so only the times can make it
    // wrong.
    const auto timed = [](double wall, double cpu) {
        return [=](MessageCheck& c) {
            MeasuredTurn t = turn(0, 0);
            t.wallNs = wall;
            t.cpuNs = cpu;
            return c.turn(t);
        };
    };
    // Claims three complete sizes, while the case sending it has completed only size 0; the
    // refusal reports 3 sizes and 0 rounds.
    Completion threeSizes;
    threeSizes.why = RunEnd::interrupted;
    threeSizes.sizes = 3;
    // Worked cases: "an early end" drops only the last count, so all 6 turns arrived yet the end
    // is refused; "an end before the last of the rounds planned" drops the three counts of a
    // four-round run that is not aimed, leaving 12 of 24 turns.
    const Case cases[] = {
        {"a turn before the start", shape(false), {turnOf(0, 0)}, "a turn before the run started"},
        {"sizes other than the plan's",
         shape(false),
         {[](MessageCheck& c) {
             // The last size differs from the planned 30; the refusal counts sizes but reports the
             // mismatch.
             return c.started({10, 20, 31});
         }},
         "a start with 3 sizes other than the 3 planned"},
        {"a second start", shape(false), {start(), start()}, "a second start of the run"},
        {"routine 100000",
         shape(false),
         {start(), turnOf(100000, 0)},
         "a turn of routine 100000 of 2"},
        {"routine -1", shape(false), {start(), turnOf(-1, 0)}, "a turn of routine -1 of 2"},
        {"size index 3 of 3", shape(false), {start(), turnOf(0, 3)}, "a turn at size index 3 of 3"},
        {"size index -1", shape(false), {start(), turnOf(0, -1)}, "a turn at size index -1 of 3"},
        {"round 2 of 2",
         shape(true),
         {start(), [](MessageCheck& c) { return c.warmedUp(0); }, turnOf(0, 0, 2)},
         "a turn of round 2 of 2"},
        {"a turn twice",
         shape(false),
         {start(), turnOf(0, 0), turnOf(0, 0)},
         "a turn of routine 0 at size index 0 in round 0 a second time"},
        {"the next size too soon",
         shape(false),
         {start(), turnOf(0, 0), turnOf(0, 1)},
         "a turn at size index 1 while size index 0 was being measured"},
        {"a round ahead",
         shape(true),
         {start(), [](MessageCheck& c) { return c.warmedUp(0); }, turnOf(0, 0, 1)},
         "a turn of routine 0 at size index 0 in round 1 out of its order"},
        {"a careful turn before the warm-up",
         shape(true),
         {start(), turnOf(0, 0)},
         "a turn before the warm-up ended"},
        {"a time that is no number", shape(false), {start(), timed(nan, 1)}, "a turn of nan ns"},
        {"a negative time", shape(false), {start(), timed(1, -5)}, "a turn of 1 ns (-5 ns"},
        {"an infinite time",
         shape(false),
         {start(), timed(std::numeric_limits<double>::infinity(), 1)},
         "a turn of inf ns"},
        {"reruns size by size",
         shape(false),
         {start(),
          [](MessageCheck& c) {
              MeasuredTurn t = turn(0, 0);
              // Reruns are refused in a run without rounds.
              t.reruns = 1;
              return c.turn(t);
          }},
         "a turn run 1 times again"},
        {"a count of a plug-in",
         shape(false),
         {start(), turnOf(0, 0), turnOf(1, 0), countOf(1, 0)},
         "a count of routine 1, which has no counting twin"},
        {"a count before its turn",
         shape(false),
         {start(), countOf(0, 0)},
         "a count of routine 0 before its turns"},
        {"a count twice",
         shape(false),
         {start(), turnOf(0, 0), countOf(0, 0), countOf(0, 0)},
         "a second count of routine 0"},
        {"a count without --counts",
         shape(false, false),
         {start(), turnOf(0, 0), countOf(0, 0)},
         "a count in a run without --counts"},
        {"a round's end before its turns",
         shape(true),
         {start(), [](MessageCheck& c) { return c.warmedUp(0); },
          [](MessageCheck& c) { return c.calibrated(0, 1, 1, KernelEvidence{}); },
          [](MessageCheck& c) { return c.roundDone(0); }},
         "the end of round 0 before its turns"},
        {"a calibration of another round",
         shape(true),
         {start(), [](MessageCheck& c) { return c.warmedUp(0); },
          [](MessageCheck& c) { return c.calibrated(1, 1, 1, KernelEvidence{}); }},
         "a calibration of round 1"},
        {"a stop that keeps sizes not measured",
         shape(false),
         {start(), turnOf(0, 0), turnOf(1, 0), countOf(0, 0),
          [=](MessageCheck& c) { return c.stopped(threeSizes); }},
         "a stop that keeps 3 sizes and 0 rounds"},
        {"an early end", shape(false), cut(sizeBySizeRun(), 1, {ended()}),
         "the run's end after 6 of its 6 turns"},
        {"an end before any turn",
         shape(true),
         {start(), ended()},
         "the run's end after 0 of its 12 turns"},
        {"an end of no reason", shape(false),
         cut(sizeBySizeRun(), 0, {[](MessageCheck& c) { return c.ended(7); }}),
         "an end for reason 7"},
        {"an end that denies the wrong result",
         shape(false),
         {start(), [](MessageCheck& c) { return c.wrongResult("x sorted 10 keys wrongly"); },
          ended()},
         "an end other than the wrong result's"},
        {"a turn after a wrong result",
         shape(false),
         {start(), [](MessageCheck& c) { return c.wrongResult("x"); }, turnOf(0, 0)},
         "a turn after the run stopped"},
        {"counts before the last of the rounds planned", fourRounds(false, true),
         cut(carefulRun(), 3, {countOf(0, 0)}), "a count of routine 0 before its turns"},
        {"an end before the last of the rounds planned", fourRounds(false, false),
         cut(carefulRun(), 3, {ended()}), "the run's end after 12 of its 24 turns"},
        {"a goal met before any round",
         fourRounds(true, true),
         {start(), [](MessageCheck& c) { return c.warmedUp(0.3); }, ended()},
         "the run's end after 0 of its 6 turns"},
        {"an end twice", shape(false), cut(sizeBySizeRun(), 0, {ended(), ended()}), "a second end"},
        {"a hello",
         shape(false),
         {[](MessageCheck& c) { return c.unexpected(MessageType::hello); }},
         "the plug-ins' names in the middle of the run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCheck check(c.shape);
        // Every message but the last must be accepted; only the last is expected to be refused.
        for (std::size_t i = 0; i + 1 < c.steps.size(); ++i)
            ASSERT_EQ(c.steps[i](check), "") << "message " << i;
        const std::string what = c.steps.back()(check);
        // A prefix test: the refusal must begin with the expected words and may go on, which is
        // why one case expects text cut off at "(-5 ns".
        EXPECT_EQ(what.rfind(c.what, 0), 0u) << what;
    }
}

// What a worker that never said what it kept leaves complete: the sizes whose turns and counts
// all arrived, or the rounds said done.
TEST(MessageCheck, WhatHadArrivedCompleteIsKept) {
    // Cutting four of ten steps leaves size 0 whole and size 1's two turns without their count.
    MessageCheck bySize(shape(false));
    for (const Step& step : cut(sizeBySizeRun(), 4, {}))
        ASSERT_EQ(step(bySize), "");
    EXPECT_EQ(bySize.complete(RunEnd::interrupted).sizes, 1) << "size 1 lacks its count";

    // Cutting five of 21 steps leaves round 0 said done and five of round 1's six turns, without
    // round 1's end or any count.
    MessageCheck careful(shape(true));
    for (const Step& step : cut(carefulRun(), 5, {}))
        ASSERT_EQ(step(careful), "");
    const Completion kept = careful.complete(RunEnd::interrupted);
    // Only round 0's done arrived, so one round is kept, and all three sizes count as complete
    // although no count has arrived.
    EXPECT_EQ(kept.rounds, 1);
    EXPECT_EQ(kept.sizes, 3);
}

TEST(MessageCheck, PluginNamesAreTheLoadersOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> names, labels;
        std::vector<PluginChoice> plugins;
        std::string what;  // empty: accepted
    };
    // Each choice pairs a library path with the name given to --routine; an empty name lets the
    // loader's own name stand, as the first case shows.
    const std::vector<PluginChoice> one{{"./a.so", ""}};
    const std::vector<PluginChoice> two{{"./a.so", ""}, {"./b.so", ""}};
    const Case cases[] = {
        {"a name and a label", {"heapSort"}, {"Heap sort, -O2"}, one, ""},
        {"a comma", {"evil,name"}, {"evil,name"}, one, "a plug-in name \"evil,name\""},
        {"an empty name", {""}, {"x"}, one, "a plug-in name \"\""},
        {"a built-in's",
         {"quick_sort"},
         {"q"},
         one,
         "a plug-in name \"quick_sort\" that is the built-in quickSort's"},
        {"two that clash", {"heapSort", "heap-sort"}, {"a", "b"}, two, "two plug-in names"},
        {"more names than plug-ins",
         {"a", "b"},
         {"a", "b"},
         one,
         "2 plug-in names for 1 --routine"},
        {"another name than --routine gave",
         {"other"},
         {"other"},
         {{"./a.so", "mine"}},
         "a plug-in name \"other\" where --routine gave mine"},
        {"a label with a control character", {"a"}, {"tab\there"}, one, "a plug-in label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string what = helloProblem(c.names, c.labels, c.plugins);
        // An accepted set of names must give exactly the empty string; a refused one is matched by
        // its opening words, as in the message tests.
        if (c.what.empty()) {
            EXPECT_EQ(what, "");
        } else {
            EXPECT_EQ(what.rfind(c.what, 0), 0u) << what;
        }
    }
}

}  // namespace
