// Turns sorted in this process: keys, copies, timing, the check of every result, and the counts.
#include "local_turns.h"

#include <algorithm>
#include <cstdio>

#include "check.h"
#include "run_loop.h"
#include "sort.h"

namespace kestrova {

namespace {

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

LocalTurns::LocalTurns(const RunPlan& plan, RunSink& sink)
    : plan_(plan), sink_(sink), gaps_(plan.gaps != nullptr ? *plan.gaps : shellGaps()) {}

LocalTurns::~LocalTurns() {
    finish();
}

void LocalTurns::begin(std::uint32_t seed, const std::vector<int>& sizes) {
    finish();
    sizes_ = sizes;
    keyFile_.emplace();
    if (plan_.givenKeys != nullptr) {
        const int n = static_cast<int>(plan_.inputs.upper);
        data = copyArray(plan_.givenKeys->data(), n);
        dataSize = n;
    } else {
        makeKeyFile(plan_.inputs.order, plan_.inputs.upper, seed);
    }
    const bool rounds = plan_.method == Method::shuffledRounds;
    const int reps = static_cast<int>(plan_.inputs.iterations);
    keys_.emplace(plan_.inputs, seed, plan_.givenKeys, rounds, sizes_, reps);
    // Each plug-in's copies set aside at the largest size now, so that they never move: a
    // thread a plug-in left behind keeps writing where its keys were.
    const int largest = sizes_.empty() ? 0 : *std::max_element(sizes_.begin(), sizes_.end());
    for (const Routine& routine : plan_.routines) {
        guarded_.push_back(routine.builtin() == nullptr
                               ? std::make_unique<GuardedArrays>(reps, largest)
                               : nullptr);
    }
    probe_.reset(plan_.kernelEvidence ? new KernelProbe : nullptr);
    threadsLeft_.assign(plan_.routines.size(), 0);
}

void LocalTurns::finish() {
    keys_.reset();
    keyFile_.reset();
    calibration_.reset();
    guarded_.clear();
}

SortTimes LocalTurns::timeTurn(int i, int k, int batch, int reps, clockid_t clock) {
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

MeasuredTurn LocalTurns::handedOn(int i, int k, int batch, const SortTimes& t, int reruns) {
    MeasuredTurn measured{i, k, batch, t.wallNs, t.cpuNs, reruns, t.evidence, threadsLeft_[i]};
    threadsLeft_[i] = 0;
    return measured;
}

// The CPU time of every thread of the process: a routine that sorts on several threads is not
// mistaken for one that lost the processor.
void LocalTurns::warmUp(int i, int k) {
    timeTurn(i, k, 0, static_cast<int>(plan_.inputs.iterations), CLOCK_PROCESS_CPUTIME_ID);
}

MeasuredTurn LocalTurns::careful(int i, int k, int batch) {
    const int reps = static_cast<int>(plan_.inputs.iterations);
    const clockid_t clock = CLOCK_PROCESS_CPUTIME_ID;
    SortTimes t = timeTurn(i, k, batch, reps, clock);
    int reruns = 0;
    for (; reruns < maxReruns && worthRerunning(t.loss(), t.wallNs, t.wallNs * reps); ++reruns)
        t = timeTurn(i, k, batch, reps, clock);
    return handedOn(i, k, batch, t, reruns);
}

MeasuredTurn LocalTurns::plain(int i, int k, int reps) {
    // Elapsed time, not processor time: what a user waits for. Every repetition lies in one
    // interval, so a short sort is not lost below the clock's resolution.
    return handedOn(i, k, 0, timeTurn(i, k, 0, reps, CLOCK_PROCESS_CPUTIME_ID), 0);
}

SortTimes LocalTurns::calibrate(int) {
    if (!calibration_) calibration_.emplace();
    // The yardstick is judged by the same evidence as every turn it divides.
    const clockid_t clock = CLOCK_PROCESS_CPUTIME_ID;
    SortTimes c = calibration_->time(gaps_, clock, probe_.get());
    const double turnNs = c.wallNs * calibrationSorts;
    for (int again = 0; again < maxReruns && worthRerunning(c.loss(), c.wallNs, turnNs); ++again)
        c = calibration_->time(gaps_, clock, probe_.get());
    stopIfInterrupted();
    return c;
}

// The counting twin on a copy of size k's keys, untimed. A count that an interruption cut short
// is not recorded.
long long LocalTurns::count(int i, int k) {
    const BuiltinRoutine* builtin = plan_.routines[i].builtin();
    const int size = sizes_[k];
    std::unique_ptr<double[]> copy(copyArray(keys_->sizeKeys(k), size));
    long long count = 0;
    try {
        builtin->count(copy.get(), size, gaps_, count);
    } catch (const CountAbandoned&) {
        throw Interrupted{};
    }
    stopIfInterrupted();
    return count;
}

}  // namespace kestrova
