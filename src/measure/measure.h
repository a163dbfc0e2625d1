// kestrova-batch's run: the control window's method (size after size, one batch of identical
// copies per routine) or the careful one (shuffled rounds of fresh keys, preempted turns run
// again), for any list of routines, with the times kept per batch in nanoseconds.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "experiment.h"
#include "spacing.h"
#include "turn.h"

namespace kestrova {

struct MeasurePlan {
    RunInputs inputs;  // measure() fills in the seed when there is none
    // Keys given by the user (--keys): the key file is their first trunc(upper), whatever the
    // order; null: the order makes the keys.
    const std::vector<double>* givenKeys = nullptr;
    Spacing spacing = Spacing::linear;
    std::vector<Routine> routines = builtinRoutines();
    bool careful = false;
    int batches = 1;  // rounds of a careful run; 1 otherwise
    bool counts = false;
    double warmUp = 0.3;  // seconds of untimed turns before a careful run's first round; 0: none
    // Where a careful run's progress goes (null: nowhere), as a bar or as a line per round.
    std::FILE* progress = nullptr;
    bool progressBar = false;
};

// One routine at one size.
struct PointResult {
    std::vector<double> wall, cpu;  // nanoseconds per sort, one per batch, in the order run
    long long count = -1;           // the counting twin's tally; -1 when not counted
    int reruns = 0;                 // turns run again because other work interrupted them
};

struct Measurements {
    std::vector<int> sizes;
    std::vector<std::vector<PointResult>> points;  // [routine][size index]
    int batches = 0;                               // complete batches of every point
    long long reruns = 0;
    double warmUpSeconds = 0;
    std::string wrongResult;  // what a routine got wrong, when the run ended for it
};

// What the run is sorting now, "heapSort sorted 1000 keys", for a crash handler to say; an empty
// string between turns. Written before and after each timed turn only.
extern char sortingNow[128];

// True when careful runs sort fresh keys for every repetition in this order: the orders made
// from the seed. Other orders, and given keys, are copied.
bool freshKeys(KeyOrder order);

// A careful turn whose elapsed time exceeds its thread CPU time by more than this share (plus
// preemptionFloor) lost the processor to other work meanwhile; it runs again, at most maxReruns
// times, and the last run counts.
constexpr double preemptionShare = 0.01;
constexpr double preemptionFloorNs = 20e3;
constexpr int maxReruns = 3;

// True when a turn of this wall and CPU time (nanoseconds) was preempted.
bool preempted(double wallNs, double cpuNs);

// Runs the plan. Refusals are the caller's, made before; the key file is made here and released
// at the end. Keeps complete sizes (window's method) or complete rounds (careful) when memory runs
// out or an interruption arrives, and says so on the console. After every turn, outside the timed
// interval, each sorted copy is checked: ascending and the keys it was given. A wrong one ends
// the run (RunEnd::wrongResult, with out.wrongResult saying which routine, size and position)
// and keeps nothing: a wrong sort's times mean nothing.
RunEnd measure(MeasurePlan& plan, Console& console, Measurements& out);

// Bytes the plan holds at its peak besides what measure() records: the key file, one turn's copies
// and merge sort's results when it is among the routines, and a size's own keys for the orders
// made per size.
double measureMemoryEstimate(const MeasurePlan& plan, const std::vector<int>& sizes);

}  // namespace kestrova
