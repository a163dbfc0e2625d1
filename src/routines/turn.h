// One routine's turn: its copies sorted one after another between two clock readings. Both
// programs time every routine, built-in or plug-in, through this one interval.
#pragma once

#include <time.h>

#include <chrono>
#include <csignal>
#include <vector>

#include "guarded_arrays.h"
#include "kernel_probe.h"
#include "routine.h"

namespace kestrova {

// Set (from a signal handler) to end a run early. Defined beside the counting twins (sort.h).
extern volatile std::sig_atomic_t interruptRequested;

// The arrays of one routine's turn. They go when the turn ends, and also when an allocation fails
// halfway through making them, so a run that stops leaves no copy behind.
class ArrayHolder {
public:
    explicit ArrayHolder(int count) : arrays_(count, nullptr) {}
    ~ArrayHolder() { release(); }
    ArrayHolder(const ArrayHolder&) = delete;
    ArrayHolder& operator=(const ArrayHolder&) = delete;

    double*& operator[](int i) { return arrays_[i]; }
    int size() const { return static_cast<int>(arrays_.size()); }
    void release() {
        for (double*& array : arrays_) {
            delete[] array;
            array = nullptr;
        }
    }

private:
    std::vector<double*> arrays_;
};

// What one turn took for all its copies together.
struct TurnTime {
    std::chrono::steady_clock::duration wall;  // elapsed: what a user waits for
    double cpu;                                // seconds of the CPU clock the turn was given
    KernelEvidence evidence;                   // per sort; unknown without a probe
};

// One turn's times and evidence per sort: what a run records of it.
struct SortTimes {
    double wallNs = 0, cpuNs = 0;
    KernelEvidence evidence;
    // Where its time went, by the kernel's evidence or the clocks'.
    TurnLoss loss() const { return turnLoss(wallNs, cpuNs, evidence); }
};

// The turn's times divided among its `sorts` copies.
SortTimes perSort(const TurnTime& time, int sorts);

// The copies of one turn and, for a routine that returns a new array, the arrays it returns.
class Turn {
public:
    // `guarded`: where the copies of code the program did not write lie, reused turn after turn;
    // null: each copy is a new[] array of its own, released when the turn ends.
    Turn(const Routine& routine, int copies, GuardedArrays* guarded = nullptr);
    // Room for copy r's keys, `size` of them; the copy's keys are then written there.
    double* allocate(int r, int size);
    double* copy(int r) { return copies_[r]; }
    double*& result(int r) { return results_[r]; }
    int copies() const { return copies_.size(); }
    // Where copy r's sorted keys are after the turn.
    // The kernel's accounts read around the timed interval; without a probe there are none.
    void watch(KernelProbe* probe) { probe_ = probe; }
    const double* sorted(int r) { return results_.size() > 0 ? results_[r] : copies_[r]; }
    // What the turn wrote outside copy r's keys; nothing, for copies that are not guarded.
    GuardDamage damage(int r) const {
        return guarded_ != nullptr ? guarded_->check(r) : GuardDamage{};
    }

    // Sorts every copy with the routine, each before any interruption is honoured, not inside
    // a sort call.
    TurnTime time(int size, const std::vector<int>& gaps, clockid_t cpuClock) {
        return routine_.time(routine_, *this, size, gaps, cpuClock);
    }

    // The timed interval itself: sortOne(r) for every copy r, and nothing else between the two
    // clock readings. Each routine instantiates it with a direct call of its own.
    template <typename SortOne>
    TurnTime timeEach(clockid_t cpuClock, SortOne sortOne) {
        const int reps = copies();
        // The kernel's accounts, and then the CPU clock, are read outside the elapsed interval.
        KernelSample before;
        if (probe_ != nullptr) before = probe_->sample();
        const double cpuStart = cpuSeconds(cpuClock);
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < reps && !interruptRequested; ++r)
            sortOne(r);
        const auto stop = std::chrono::steady_clock::now();
        const double cpuStop = cpuSeconds(cpuClock);
        TurnTime time{stop - start, cpuStop - cpuStart, {}};
        if (probe_ != nullptr) time.evidence = evidenceBetween(before, probe_->sample(false), reps);
        return time;
    }

private:
    const Routine& routine_;
    GuardedArrays* guarded_;
    KernelProbe* probe_ = nullptr;
    ArrayHolder owned_, results_;
    std::vector<double*> copies_;
};

}  // namespace kestrova
