// Two saved runs compared: the routines and sizes they share, each routine's time in the new run
// over the base's at each size with its interval and its test, what was left out, and why the
// comparison may not be fair. A machine's speed shifts as a whole from one run to the next, so
// each run's times are first divided, round by round, by a yardstick both runs measured in the
// same rounds: the calibration turn, or a routine they share. Without one the comparison says it
// cannot tell, rather than guessing.
#pragma once

#include <string>
#include <vector>

#include "record.h"
#include "record_analysis.h"
#include "size_verdicts.h"

namespace kestrova {

struct RoutineComparison {
    std::string routine;  // its name in both runs
    std::string label;
    std::vector<int> sizes;             // the sizes both runs measured, ascending
    std::vector<double> base, next;     // each run's recorded time there, nanoseconds
    std::vector<SizeVerdict> verdicts;  // next against base, per size (after the yardstick)
};

struct RunComparison {
    std::string baseLabel, nextLabel;
    // What the times were divided by: "calibration", a routine's name, or "none" (then every
    // verdict is untested).
    std::string yardstick;
    std::vector<RoutineComparison> routines;
    std::vector<std::string> leftOut;   // what only one run has, in words
    std::vector<std::string> cautions;  // why the two runs may differ for other reasons
    // Why no verdict is given at all (no yardstick), also among the cautions; empty: verdicts
    // are given where the batches allow.
    std::string noVerdict;
};

// Compares `next` with `base`. `yardstick`: "calibration", a routine's name or "none" (see
// CompareRequest). False with the line that says why the two cannot be compared: other key
// orders, no routine or no size in common, a yardstick routine one of them lacks.
bool compareRuns(const RunRecord& base, const RunRecord& next, const std::string& yardstick,
                 RunComparison& comparison, std::string& refusal);

// A run's label where its file gave none: its host and the day it ran ("lab-7 2026-12-01").
std::string runLabel(const RunRecord& record);

// Saved runs compared: the first is the base, and comparisons[i] is runs[i + 1] against it.
struct ComparisonSet {
    std::vector<RunRecord> runs;
    // Each run's own analysis, made once: which of its points other work disturbed, as its own
    // outputs mark them.
    std::vector<RecordAnalysis> analyses;
    std::vector<std::string> files, labels;
    std::vector<RunComparison> comparisons;
};

// The comparisons as CSV: run (the label of the one compared with the base), routine, size, base
// and new seconds per sort, the ratio with its interval, the test's p before and after Holm's
// correction, and the verdict.
std::string comparisonCsv(const ComparisonSet& set);
// The comparisons as JSON: every run's machine and command, the yardstick, and per comparison
// each routine's sizes with ratio, interval, p-values and verdict; the cautions and what was left
// out.
std::string comparisonJson(const ComparisonSet& set);

// A routine of a comparison slower in the new run than in the base by more than `percent` at a
// size, as changedBeyond judges it (--fail-if-slower), or faster by as much.
struct RoutineChange {
    std::string run, routine, label;
    int size = 0;
    SizeVerdict verdict;
};
std::vector<RoutineChange> changesBeyond(const ComparisonSet& set, double percent, bool slower);

}  // namespace kestrova
