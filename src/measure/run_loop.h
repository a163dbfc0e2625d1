// The one run loop of both programs. Size by size, as the control window measures (one batch of
// identical copies per routine and size), or in shuffled rounds, as kestrova-batch --careful
// measures (fresh keys, every size and routine once a round in an order drawn from the seed,
// preempted turns run again). Each measured turn goes to a sink; the loop keeps no record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "console.h"
#include "guarded_arrays.h"
#include "inputs.h"
#include "precision.h"
#include "preemption.h"
#include "routine.h"
#include "sink.h"
#include "turn.h"
#include "turn_taker.h"

namespace kestrova {

enum class Method { sizeBySize, shuffledRounds };

struct RunPlan {
    RunInputs inputs;  // without a seed the loop takes the clock's (clockSeed)
    Spacing spacing = Spacing::linear;
    // Keys given by the user (--keys): the key file is their first trunc(upper), whatever the
    // order; null: the order makes the keys.
    const std::vector<double>* givenKeys = nullptr;
    std::vector<Routine> routines = builtinRoutines();
    Method method = Method::sizeBySize;
    int batches = 1;  // rounds of the shuffled method (with a goal, the most); 1 size by size
    // --precision and --time-budget: the shuffled rounds stop once goal is met (roundsEnd), the
    // resolution taken of every routine's ratio to routine `reference` when it is one (>= 0),
    // of every point's own time otherwise. No goal: all `batches` rounds.
    PrecisionGoal goal;
    int reference = -1;
    bool counts = false;
    // Every sorted copy checked after its turn, outside the timed interval: ascending, and the
    // keys it was given. The control window times the five as they are and checks nothing.
    bool checkResults = true;
    double warmUp = 0.3;  // seconds of untimed turns before the first round; 0: none
    // Each round of the shuffled method times the calibration turn too (calibration.h).
    bool calibrate = false;
    // Shell sort's gaps; null: shellGaps(). The control window hands its own list.
    const std::vector<int>* gaps = nullptr;
    // The kernel's accounts read around every turn (kernel_probe.h), so that each turn says why
    // it lost time. The control window times as it always did, by the clocks alone.
    bool kernelEvidence = false;
    // Where the rounds' progress goes (null: nowhere), as a bar or as a line per round.
    std::FILE* progress = nullptr;
    bool progressBar = false;
};

class RunLoop {
public:
    // The turns sorted in this process.
    RunLoop(const RunPlan& plan, Console& console, RunSink& sink);
    // The turns sorted by `taker`, which lives as long as this loop.
    RunLoop(const RunPlan& plan, Console& console, RunSink& sink, TurnTaker& taker);
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Has the keys made, then measures by the plan's method and has the keys released. Keeps
    // what is complete when memory runs out or an interruption arrives (RunSink::stopped), and
    // nothing when a sorted copy is wrong (RunSink::wrongResult). Refusals are the caller's,
    // made before.
    RunEnd run();

    // Size by size: called for each size after its "Sorting" line. Without it, measureSize with
    // the plan's repetitions. The control window's addData stands here.
    std::function<void(int size)> onSize;
    // Times every routine on the size in progress, `reps` copies each, with the control
    // window's "Done with sort" line after each turn. Only while run() is measuring size by size.
    void measureSize(int reps);

    // The seed the run took: the plan's, or the clock's.
    std::uint32_t seed() const { return seed_; }

private:
    void sizeBySize();
    void shuffledRounds();
    void count(int k);
    Completion completion(RunEnd why) const;

    const RunPlan& plan_;
    Console& console_;
    RunSink& sink_;
    std::unique_ptr<TurnTaker> ownTaker_;  // the turns sorted here, unless a taker was given
    TurnTaker& taker_;
    std::vector<int> sizes_;
    std::uint32_t seed_ = 0;
    bool running_ = false;  // while run() is measuring
    // With a goal, every point's wall times so far, [routine][size], which the goal is judged on.
    std::vector<std::vector<std::vector<double>>> times_;
    int current_ = -1;  // size index in progress, size by size
    int completeSizes_ = 0;
    int completeRounds_ = 0;
};

}  // namespace kestrova
