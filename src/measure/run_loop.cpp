// The run loop: the key file, the two methods, the counts, and what a run keeps when it stops.
#include "run_loop.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "calibration.h"
#include "check.h"
#include "key_source.h"
#include "keys.h"
#include "progress.h"
#include "schedule.h"
#include "sizes.h"
#include "sort.h"
#include "splitmix.h"
#include "turn.h"

namespace kestrova {

namespace {

// Thrown between two sort calls when an interruption has been asked for; caught by run().
struct Interrupted {};
// Thrown after a turn whose result was wrong; caught by run().
struct WrongResult {
    std::string what;
};

void stopIfInterrupted() {
    if (interruptRequested) throw Interrupted{};
}

// Throws WrongResult when the turn wrote outside a copy's keys: whatever it left there may have
// been another routine's, and its own result cannot be trusted either.
void checkGuards(Turn& turn, const Routine& routine, int size) {
    for (int r = 0; r < turn.copies(); ++r) {
        const GuardDamage damage = turn.damage(r);
        if (damage.keys == 0) continue;
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s wrote outside the %d keys it was given: %d key%s %s them",
                      routine.name.c_str(), size, damage.keys, damage.keys == 1 ? "" : "s",
                      damage.before ? "before" : "past the end of");
        throw WrongResult{line};
    }
}

// Throws WrongResult unless every copy of the turn is its keys in ascending order.
void checkTurn(Turn& turn, const Routine& routine, int size, int k, int batch,
               const std::vector<KeyPrint>& prints, KeySource& keys) {
    checkGuards(turn, routine, size);
    for (int r = 0; r < turn.copies(); ++r) {
        const double* result = turn.sorted(r);
        if (looksSorted(result, size, prints[r])) continue;
        // Wrong: the input again, to say where.
        const std::vector<double> input = keys.input(k, batch, r);
        const std::vector<double> reference = sortedReference(input.data(), size);
        const int at = firstWrongPosition(reference.data(), result, size);
        char line[256];
        if (at >= 0) {
            std::snprintf(line, sizeof line,
                          "%s sorted %d keys wrongly: position %d holds %.17g where %.17g belongs",
                          routine.name.c_str(), size, at, result[at], reference[at]);
        } else {
            std::snprintf(line, sizeof line, "%s sorted %d keys wrongly", routine.name.c_str(),
                          size);
        }
        throw WrongResult{line};
    }
}

}  // namespace

RunLoop::RunLoop(const RunPlan& plan, Console& console, RunSink& sink)
    : plan_(plan),
      console_(console),
      sink_(sink),
      gaps_(plan.gaps != nullptr ? *plan.gaps : shellGaps()) {}

RunEnd RunLoop::run() {
    std::optional<KeySource> keys;
    // The one place that can undo a run's work: below it the holders release what they hold as
    // a failure passes, and here the sink is told what is complete.
    try {
        sizes_ = plannedSizes(plan_.spacing, plan_.inputs.lower, plan_.inputs.upper,
                              plan_.inputs.points);
        const KeyFileRelease keyFileRelease;
        seed_ = plan_.inputs.seed ? *plan_.inputs.seed : clockSeed(plan_.inputs.upper);
        if (plan_.givenKeys != nullptr) {
            const int n = static_cast<int>(plan_.inputs.upper);
            data = copyArray(plan_.givenKeys->data(), n);
            dataSize = n;
        } else {
            makeKeyFile(plan_.inputs.order, plan_.inputs.upper, seed_);
        }
        const bool rounds = plan_.method == Method::shuffledRounds;
        const int reps = static_cast<int>(plan_.inputs.iterations);
        keys.emplace(plan_.inputs, seed_, plan_.givenKeys, rounds, sizes_, reps);
        // Each plug-in's copies set aside at the largest size now, so that they never move: a
        // thread a plug-in left behind keeps writing where its keys were.
        const int largest = sizes_.empty() ? 0 : *std::max_element(sizes_.begin(), sizes_.end());
        guarded_.clear();
        for (const Routine& routine : plan_.routines) {
            guarded_.push_back(routine.builtin() == nullptr
                                   ? std::make_unique<GuardedArrays>(reps, largest)
                                   : nullptr);
        }
        keys_ = &*keys;
        probe_.reset(plan_.kernelEvidence ? new KernelProbe : nullptr);
        threadsLeft_.assign(plan_.routines.size(), 0);
        sink_.started(seed_, sizes_);
        if (rounds) {
            shuffledRounds();
        } else {
            sizeBySize();
        }
        keys_ = nullptr;
        return RunEnd::completed;
    } catch (const std::bad_alloc&) {
        keys_ = nullptr;
        sink_.stopped(completion(RunEnd::outOfMemory));
        return RunEnd::outOfMemory;
    } catch (const Interrupted&) {
        keys_ = nullptr;
        sink_.stopped(completion(RunEnd::interrupted));
        return RunEnd::interrupted;
    } catch (const WrongResult& wrong) {
        keys_ = nullptr;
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

SortTimes RunLoop::timeTurn(int i, int k, int batch, int reps, clockid_t clock) {
    const int size = sizes_[k];
    const Routine& routine = plan_.routines[i];
    Turn turn(routine, reps, guarded_[i].get());
    turn.watch(probe_.get());
    std::vector<KeyPrint> prints;
    keys_->fill(turn, k, batch, plan_.checkResults ? &prints : nullptr);
    sink_.turnStarts(i, k);
    const TurnTime time = turn.time(size, gaps_, clock);
    stopIfInterrupted();
    if (plan_.checkResults) {
        checkTurn(turn, routine, size, k, batch, prints, *keys_);
    } else {
        checkGuards(turn, routine, size);
    }
    threadsLeft_[i] += std::max(0, time.evidence.threadsLeft);
    return perSort(time, reps);
}

MeasuredTurn RunLoop::timeUntilClean(int i, int k, int batch, int reps, clockid_t clock) {
    SortTimes t = timeTurn(i, k, batch, reps, clock);
    int reruns = 0;
    for (; reruns < maxReruns && worthRerunning(t.loss(), t.wallNs, t.wallNs * reps); ++reruns)
        t = timeTurn(i, k, batch, reps, clock);
    return handedOn(i, k, batch, t, reruns);
}

MeasuredTurn RunLoop::handedOn(int i, int k, int batch, const SortTimes& t, int reruns) {
    MeasuredTurn measured{i, k, batch, t.wallNs, t.cpuNs, reruns, t.evidence, threadsLeft_[i]};
    threadsLeft_[i] = 0;
    return measured;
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
        // Elapsed time, not processor time: what a user waits for. Every repetition lies in one
        // interval, so a short sort is not lost below the clock's resolution.
        const SortTimes t = timeTurn(i, k, 0, reps, CLOCK_PROCESS_CPUTIME_ID);
        const Routine& r = plan_.routines[i];
        // Each routine's line and record as its turn ends; a plug-in continues the sort indices
        // after the five.
        console_.progress("  Done with sort %d after %f seconds. \n",
                          r.sortIndex >= 0 ? r.sortIndex : builtins + i, t.wallNs * 1e-9);
        sink_.turnMeasured(handedOn(i, k, 0, t, 0));
    }
}

void RunLoop::shuffledRounds() {
    const int routines = static_cast<int>(plan_.routines.size());
    const int sizes = static_cast<int>(sizes_.size());
    const int reps = static_cast<int>(plan_.inputs.iterations);
    Progress progress(plan_.progress, plan_.progressBar,
                      static_cast<long long>(plan_.batches) * sizes * routines, plan_.batches);
    const bool aimed = plan_.goal.percent > 0 || plan_.goal.seconds > 0;
    if (aimed) progress.openEnded(plan_.goal.seconds);

    // Warm-up: round 0's turns, their times not kept, until the time is up: the processor's
    // clock, the caches and the allocator settle first.
    // The CPU time of every thread of the process: a routine that sorts on several threads is
    // not mistaken for one that lost the processor.
    const clockid_t cpuClock = CLOCK_PROCESS_CPUTIME_ID;
    const std::vector<Slot> first = shuffledRound(sizes, routines, seed_, 0);
    const auto warmStart = std::chrono::steady_clock::now();
    double warmed = 0;
    for (std::size_t t = 0; !first.empty() && plan_.warmUp > 0; t = (t + 1) % first.size()) {
        timeTurn(first[t].routine, first[t].size, 0, reps, cpuClock);
        warmed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - warmStart).count();
        if (warmed >= plan_.warmUp) break;
    }
    sink_.warmedUp(warmed);

    times_.assign(aimed ? plan_.routines.size() : 0,
                  std::vector<std::vector<double>>(sizes_.size()));
    int widest = 0;  // the point that held the precision back last time
    // The budget is the rounds', from the end of the warm-up.
    const auto roundsStart = std::chrono::steady_clock::now();
    // The calibration turn of each round stands at a place of its own in the round, drawn from
    // the seed, so that it meets the machine at random moments like every other turn.
    std::optional<Calibration> calibration;
    if (plan_.calibrate) calibration.emplace();
    SplitMix64 places(static_cast<std::uint64_t>(seed_) * 0x9E3779B97F4A7C15u ^ 0xCA11u);
    for (int b = 0; b < plan_.batches; ++b) {
        const std::vector<Slot> order = b == 0 ? first : shuffledRound(sizes, routines, seed_, b);
        const std::size_t calibrateAt = places.below(static_cast<std::uint32_t>(order.size() + 1));
        for (std::size_t t = 0; t <= order.size(); ++t) {
            if (t == calibrateAt && plan_.calibrate) {
                // The yardstick is judged by the same evidence as every turn it divides.
                SortTimes c = calibration->time(gaps_, cpuClock, probe_.get());
                const double turnNs = c.wallNs * calibrationSorts;
                for (int again = 0; again < maxReruns && worthRerunning(c.loss(), c.wallNs, turnNs);
                     ++again)
                    c = calibration->time(gaps_, cpuClock, probe_.get());
                stopIfInterrupted();
                sink_.calibrated(b, c.wallNs, c.cpuNs, c.evidence);
            }
            if (t == order.size()) break;
            const Slot& s = order[t];
            const MeasuredTurn turn = timeUntilClean(s.routine, s.size, b, reps, cpuClock);
            if (aimed) times_[s.routine][s.size].push_back(turn.wallNs);
            sink_.turnMeasured(turn);
            progress.turnDone();
        }
        completeRounds_ = b + 1;
        completeSizes_ = sizes;
        sink_.roundDone(b);
        progress.roundDone(b);
        if (aimed) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - roundsStart)
                    .count();
            // The resolution is only worth its cost when there is a precision to reach.
            const bool resolved = plan_.goal.percent > 0 &&
                                  resolvedTo(times_, plan_.reference, plan_.goal.percent, widest);
            PrecisionGoal goal = plan_.goal;
            goal.mostRounds = plan_.batches;
            if (roundsEnd(goal, b + 1, seconds, resolved) != RoundsEnd::notYet) break;
        }
    }
    progress.finish();
    if (plan_.counts) {
        for (int k = 0; k < sizes; ++k)
            count(k);
    }
}

// The counting twins on a copy of size k's keys, untimed; plug-ins have none. A count that an
// interruption cut short is not recorded.
void RunLoop::count(int k) {
    const int size = sizes_[k];
    for (std::size_t i = 0; i < plan_.routines.size(); ++i) {
        const BuiltinRoutine* builtin = plan_.routines[i].builtin();
        if (builtin == nullptr) continue;
        stopIfInterrupted();
        std::unique_ptr<double[]> copy(copyArray(keys_->sizeKeys(k), size));
        long long count = 0;
        try {
            builtin->count(copy.get(), size, gaps_, count);
        } catch (const CountAbandoned&) {
            throw Interrupted{};
        }
        stopIfInterrupted();
        sink_.countMeasured(static_cast<int>(i), k, count);
    }
}

}  // namespace kestrova
