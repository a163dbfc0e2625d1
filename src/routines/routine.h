// The routines a run can time: the five built-in ones, each described once in one table, and
// plug-ins, which join the same list of routines at run time.
#pragma once

#include <time.h>

#include <string>
#include <vector>

class SortGraph;

namespace kestrova {

class Turn;
struct TurnTime;
struct Routine;

// Sorts every copy of `turn` (keys[0, size) each) between two clock readings. `gaps` is Shell
// sort's gap list; the control window hands its own.
using TimeTurn = TurnTime (*)(const Routine& routine, Turn& turn, int size,
                              const std::vector<int>& gaps, clockid_t cpuClock);

// A plug-in's entry point (kestrova/routine.h): sorts keys[0, n) ascending in place.
using SortFunction = void (*)(double* keys, int n);

// One of the five, as every part of the program knows it.
struct BuiltinRoutine {
    const char* name;    // in files, options and the summary: "insertionSort"
    const char* column;  // the CSV's column: "insertion_sort"
    const char* label;   // in legends and tables: "Insertion Sort", as the graph window has it
    TimeTurn time;       // the timed routine, over the copies of one turn
    // The counting twin on keys[0, n): adds its tally to `count`; throws CountAbandoned when a
    // run is interrupted (sort.h).
    void (*count)(double* keys, int n, const std::vector<int>& gaps, long long& count);
    void (SortGraph::*add)(double time);  // the control window's record of its times
    bool returnsNewArray;                 // its sorted keys come back in a new array
};

// The five in sort index order: the order of timing, of console lines, of a record's times and of
// the graph window's legend.
const std::vector<BuiltinRoutine>& builtinTable();

// A routine of a run: one of the five, or a plug-in.
struct Routine {
    std::string name;    // BuiltinRoutine::name, or the plug-in's
    std::string column;  // BuiltinRoutine::column, or the plug-in's name
    std::string label;   // BuiltinRoutine::label, or the plug-in's name
    int sortIndex = -1;  // its place in builtinTable(); -1 for a plug-in
    TimeTurn time = nullptr;
    SortFunction pluginSort = nullptr;  // a plug-in's entry point; null for the five

    // Its entry of builtinTable(), or null for a plug-in.
    const BuiltinRoutine* builtin() const;
};

// The five as a run's routines, in sort index order.
std::vector<Routine> builtinRoutines();
// A plug-in's routine: timed through the same turn as the five, one call of `sort` per copy.
// Its label is its name unless it gives one (kestrova_label).
Routine pluginRoutine(const std::string& name, SortFunction sort, const std::string& label = "");

// Longest label a routine may have: room in a figure's legend.
constexpr std::size_t maxRoutineLabelBytes = 48;
// Empty when `label` is 1 to maxRoutineLabelBytes bytes of UTF-8 without control characters;
// otherwise what is wrong with it, worded to follow "the label ...".
std::string routineLabelProblem(const std::string& label);
// The built-in routine called `name` in files ("mergeSort"), or -1.
int builtinIndex(const std::string& name);

// The calibration turn every careful round times: the same in every run, so that runs of other
// days can be divided by the machine's speed at the time. The built-in quick sort, four copies of
// 10,000 random keys of seed 1.
constexpr const char* calibrationRoutine = "quickSort";
constexpr int calibrationKeys = 10000;
constexpr int calibrationSorts = 4;

// Shell sort's gaps, h -> 3h + 1 from 1 up to 1093, largest first; the final 1 completes the sort.
const std::vector<int>& shellGaps();

}  // namespace kestrova
