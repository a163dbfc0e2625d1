/*
 * Times one routine's turn. builtinRoutines builds the five from their names once. A Turn holds
 * the copies, plus result slots for merge sort only. time reads a CPU clock and the steady clock
 * around a single switch on the sort index, which runs every copy through sortEach. A plug-in
 * falls to the default case and is called through its entry point. An interruption ends the loop
 * between copies, so a turn can stop with its later copies unsorted.
 */
#include "turn.h"

#include "experiment.h"
#include "sort.h"

namespace kestrova {

namespace {

// Sorts each copy in turn; before each sort call, not inside one, an interruption is honoured.
template <typename Sort>
void sortEach(int reps, Sort sort) {
    // interruptRequested is checked before each copy, so a request made during a sort waits for
    // that sort to return.
    for (int r = 0; r < reps && !interruptRequested; ++r)
        sort(r);
}

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds and nanoseconds combine into one double; for example, 2 s and 500000000 ns give 2.5.
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

const std::vector<Routine>& builtinRoutines() {
    static const std::vector<Routine> routines = [] {
        std::vector<Routine> five;
        for (int i = 0; i < routineCount; ++i)
            five.push_back({routineNames[i], i, nullptr});
        return five;
    }();
    return routines;
}

Turn::Turn(const Routine& routine, int copies)
    : routine_(routine), copies_(copies), results_(routine.index == mergeIndex ? copies : 0) {}

TurnTime Turn::time(int size, const std::vector<int>& gaps, clockid_t cpuClock) {
    ArrayHolder& copies = copies_;
    ArrayHolder& results = results_;
    const int reps = copies.size();
    // The CPU clock is read outside the elapsed interval.
    const double cpuStart = cpuSeconds(cpuClock);
    const auto start = std::chrono::steady_clock::now();
    switch (routine_.index) {
        case 0:
            sortEach(reps, [&](int r) { insertionSort(copies[r], size); });
            break;
        case 1:
            sortEach(reps, [&](int r) { binaryInsertionSort(copies[r], size); });
            break;
        case 2:
            sortEach(reps, [&](int r) { shellSort(copies[r], size, gaps); });
            break;
        case mergeIndex:
            // The array mergeSort returns goes into results_, whose holder frees it with the Turn,
            // beside the copy it came from.
            sortEach(reps, [&](int r) { results[r] = mergeSort(copies[r], size); });
            break;
        case 4:
            sortEach(reps, [&](int r) { quickSort(copies[r], size); });
            break;
        default: {
            void (*const sort)(double*, int) = routine_.sort;
            sortEach(reps, [&](int r) { sort(copies[r], size); });
            break;
        }
    }
    const auto stop = std::chrono::steady_clock::now();
    const double cpuStop = cpuSeconds(cpuClock);
    return {stop - start, cpuStop - cpuStart};
}

}  // namespace kestrova
