// Where the run loop hands what it measured: the control window's record, kestrova-batch's run
// record, or the pipe from a worker process to the process that writes the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preemption.h"

namespace kestrova {

// How a run ended.
enum class RunEnd { completed, outOfMemory, interrupted, wrongResult };

// One routine's turn at one size: nanoseconds per sort.
struct MeasuredTurn {
    int routine = 0;  // index into the plan's routines
    int size = 0;     // index into the run's sizes
    int batch = 0;    // round of a careful run; 0 size by size
    double wallNs = 0;
    double cpuNs = 0;
    int reruns = 0;           // times this turn ran again because other work interrupted it
    KernelEvidence evidence;  // of the run that counts; unknown where nothing read the kernel
    // Threads the routine's turns left running since its last turn was handed on (a plug-in
    // that forgot to join them), counted from the kernel's accounts.
    int threadsLeft = 0;
};

// What a run that stopped early keeps: the first `sizes` sizes (size by size), or the first
// `rounds` rounds of every size (shuffled rounds). Nothing at all when both are 0.
struct Completion {
    RunEnd why = RunEnd::completed;
    int sizes = 0;
    int rounds = 0;
    bool shuffledRounds = false;
};

// Receives a run as it goes. Calls come in this order: started, then the turns (with
// sizeStarts before each size of the size-by-size method, roundDone after each round of the
// shuffled one) and counts, then at most one of stopped and wrongResult.
class RunSink {
public:
    virtual ~RunSink() = default;
    // The key file is made: the run's seed and its sizes.
    virtual void started(std::uint32_t seed, const std::vector<int>& sizes) = 0;
    // Size index k's turns begin (size by size).
    virtual void sizeStarts(int /*k*/) {}
    // A turn is about to be timed: a crash from here to turnMeasured is this routine's.
    virtual void turnStarts(int /*routine*/, int /*k*/) {}
    virtual void turnMeasured(const MeasuredTurn& turn) = 0;
    // The counting twin's tally of routine `routine` at size index k.
    virtual void countMeasured(int /*routine*/, int /*k*/, long long /*count*/) {}
    // A careful run's warm-up is over.
    virtual void warmedUp(double /*seconds*/) {}
    // Round `round`'s calibration turn: nanoseconds per sort, wall and CPU, and the kernel's
    // evidence (calibration.h).
    virtual void calibrated(int /*round*/, double /*wallNs*/, double /*cpuNs*/,
                            const KernelEvidence& /*evidence*/) {}
    virtual void roundDone(int /*round*/) {}
    // The run stopped before its end: keep what `kept` says, drop the rest.
    virtual void stopped(const Completion& kept) = 0;
    // A routine's sorted copy was wrong: one line that says which, where and at which size.
    // Nothing the run measured means anything now.
    virtual void wrongResult(const std::string& what) = 0;
};

}  // namespace kestrova
