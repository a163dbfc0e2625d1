// The run loop: the two methods, the counts, and what a run keeps when it stops.
#include "run_loop.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "keys.h"
#include "local_turns.h"
#include "progress.h"
#include "schedule.h"
#include "sizes.h"
#include "splitmix.h"

namespace kestrova {

namespace {

void stopIfInterrupted() {
    if (interruptRequested) throw Interrupted{};
}

}  // namespace

RunLoop::RunLoop(const RunPlan& plan, Console& console, RunSink& sink)
    : plan_(plan),
      console_(console),
      sink_(sink),
      ownTaker_(std::make_unique<LocalTurns>(plan, sink)),
      taker_(*ownTaker_) {}

RunLoop::RunLoop(const RunPlan& plan, Console& console, RunSink& sink, TurnTaker& taker)
    : plan_(plan), console_(console), sink_(sink), taker_(taker) {}

RunEnd RunLoop::run() {
    // Whatever way the run ends, the taker lets its keys go.
    struct Finish {
        TurnTaker& taker;
        bool& running;
        ~Finish() {
            running = false;
            taker.finish();
        }
    } finish{taker_, running_};
    // The one place that can undo a run's work: below it the holders release what they hold as
    // a failure passes, and here the sink is told what is complete.
    try {
        sizes_ = plannedSizes(plan_.spacing, plan_.inputs.lower, plan_.inputs.upper,
                              plan_.inputs.points);
        seed_ = plan_.inputs.seed ? *plan_.inputs.seed : clockSeed(plan_.inputs.upper);
        taker_.begin(seed_, sizes_);
        running_ = true;
        sink_.started(seed_, sizes_);
        if (plan_.method == Method::shuffledRounds) {
            shuffledRounds();
        } else {
            sizeBySize();
        }
        return RunEnd::completed;
    } catch (const std::bad_alloc&) {
        sink_.stopped(completion(RunEnd::outOfMemory));
        return RunEnd::outOfMemory;
    } catch (const Interrupted&) {
        sink_.stopped(completion(RunEnd::interrupted));
        return RunEnd::interrupted;
    } catch (const WrongResult& wrong) {
        sink_.wrongResult(wrong.what);
        return RunEnd::wrongResult;
    }
}

Completion RunLoop::completion(RunEnd why) const {
    Completion kept;
    kept.why = why;
    kept.shuffledRounds = plan_.method == Method::shuffledRounds;
    kept.sizes = kept.shuffledRounds && completeRounds_ == 0 ? 0 : completeSizes_;
    kept.rounds = completeRounds_;
    return kept;
}

void RunLoop::sizeBySize() {
    const int reps = static_cast<int>(plan_.inputs.iterations);
    for (std::size_t k = 0; k < sizes_.size(); ++k) {
        current_ = static_cast<int>(k);
        stopIfInterrupted();
        console_.progress("\nSorting %d files:\n", sizes_[k]);
        if (onSize) {
            onSize(sizes_[k]);
        } else {
            measureSize(reps);
        }
        if (plan_.counts) count(current_);
        completeSizes_ = current_ + 1;
    }
}

void RunLoop::measureSize(int reps) {
    const int k = current_;
    sink_.sizeStarts(k);
    const int builtins = static_cast<int>(builtinTable().size());
    for (int i = 0; i < static_cast<int>(plan_.routines.size()); ++i) {
        stopIfInterrupted();
        const MeasuredTurn t = taker_.plain(i, k, reps);
        const Routine& r = plan_.routines[i];
        // Each routine's line and record as its turn ends; a plug-in continues the sort indices
        // after the five.
        console_.progress("  Done with sort %d after %f seconds. \n",
                          r.sortIndex >= 0 ? r.sortIndex : builtins + i, t.wallNs * 1e-9);
        sink_.turnMeasured(t);
    }
}

void RunLoop::shuffledRounds() {
    const int routines = static_cast<int>(plan_.routines.size());
    const int sizes = static_cast<int>(sizes_.size());
    Progress progress(plan_.progress, plan_.progressBar,
                      static_cast<long long>(plan_.batches) * sizes * routines, plan_.batches);

    // Warm-up: round 0's turns, their times not kept, until the time is up: the processor's
    // clock, the caches and the allocator settle first.
    const std::vector<Slot> first = shuffledRound(sizes, routines, seed_, 0);
    const auto warmStart = std::chrono::steady_clock::now();
    double warmed = 0;
    for (std::size_t t = 0; !first.empty() && plan_.warmUp > 0; t = (t + 1) % first.size()) {
        stopIfInterrupted();
        taker_.warmUp(first[t].routine, first[t].size);
        warmed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - warmStart).count();
        if (warmed >= plan_.warmUp) break;
    }
    taker_.warmedUp(warmed);
    sink_.warmedUp(warmed);

    // The calibration turn of each round stands at a place of its own in the round, drawn from
    // the seed, so that it meets the machine at random moments like every other turn.
    SplitMix64 places(static_cast<std::uint64_t>(seed_) * 0x9E3779B97F4A7C15u ^ 0xCA11u);
    for (int b = 0; b < plan_.batches; ++b) {
        const std::vector<Slot> order = b == 0 ? first : shuffledRound(sizes, routines, seed_, b);
        const std::size_t calibrateAt = places.below(static_cast<std::uint32_t>(order.size() + 1));
        for (std::size_t t = 0; t <= order.size(); ++t) {
            if (t == calibrateAt && plan_.calibrate) {
                stopIfInterrupted();
                const SortTimes c = taker_.calibrate(b);
                sink_.calibrated(b, c.wallNs, c.cpuNs, c.evidence);
            }
            if (t == order.size()) break;
            const Slot& s = order[t];
            stopIfInterrupted();
            sink_.turnMeasured(taker_.careful(s.routine, s.size, b));
            progress.turnDone();
        }
        completeRounds_ = b + 1;
        completeSizes_ = sizes;
        taker_.roundDone(b);
        sink_.roundDone(b);
        progress.roundDone(b);
    }
    progress.finish();
    if (plan_.counts) {
        for (int k = 0; k < sizes; ++k)
            count(k);
    }
}

// The counting twins on size k's keys, untimed; plug-ins have none.
void RunLoop::count(int k) {
    for (std::size_t i = 0; i < plan_.routines.size(); ++i) {
        if (plan_.routines[i].builtin() == nullptr) continue;
        stopIfInterrupted();
        const long long tally = taker_.count(static_cast<int>(i), k);
        sink_.countMeasured(static_cast<int>(i), k, tally);
    }
}

}  // namespace kestrova
