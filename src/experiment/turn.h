// One routine's turn: its copies sorted one after another between two clock readings. The control
// window's run and kestrova-batch's both time their routines through this one interval.
#pragma once

#include <time.h>

#include <chrono>
#include <string>
#include <vector>

namespace kestrova {

// A routine a run can time: one of the five (by sort index) or a plug-in's entry point.
struct Routine {
    std::string name;                      // "insertionSort", ..., or the plug-in's name
    int index = -1;                        // sort index of the five; -1 for a plug-in
    void (*sort)(double*, int) = nullptr;  // a plug-in's: sorts keys[0, n) ascending in place
};

// The five, in sort index order.
const std::vector<Routine>& builtinRoutines();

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
    double cpu;                                // seconds of `cpuClock`
};

// The copies of one turn and, for merge sort, the arrays it returns.
class Turn {
public:
    Turn(const Routine& routine, int copies);
    double*& copy(int r) { return copies_[r]; }
    int copies() const { return copies_.size(); }
    // Where copy r's sorted keys are after the turn: merge sort returns a new array.
    const double* sorted(int r) { return routine_.index == mergeIndex ? results_[r] : copies_[r]; }
    // Sorts every copy, each before any interruption is honoured, not inside a sort call. Only
    // the sort calls lie between the two clock readings: one switch per turn, not per copy.
    TurnTime time(int size, const std::vector<int>& gaps, clockid_t cpuClock);

    static constexpr int mergeIndex = 3;

private:
    const Routine& routine_;
    ArrayHolder copies_, results_;
};

}  // namespace kestrova
