// Everything a run's files say: what was asked, how it was measured, on which machine, what each
// routine took at each size, and what the analysis makes of it. A run fills it; --replot reads
// it back from the JSON; every output is written from it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SortGraph.h"
#include "fit.h"
#include "machine.h"
#include "measure.h"
#include "statistics.h"

// One routine of a run, as its outputs name it.
struct ReportRoutine {
    std::string name;    // the JSON's and the summary's: "insertionSort", or a plug-in's name
    std::string column;  // the CSV's: "insertion_sort", or the plug-in's name
    int index = -1;      // sort index of the five; -1 for a plug-in
};

struct BatchReport {
    kestrova::RunInputs inputs;  // with the seed the run took
    kestrova::Spacing spacing = kestrova::Spacing::linear;
    bool careful = false;
    int batchesAsked = 1;  // --batches; `measured.batches` were complete
    bool counts = false;
    bool mallocKeepsFreedMemory = false;
    MachineInfo machine;
    std::string command;   // the command line that repeats the run
    std::string keysFile;  // --keys: the file the keys came from; empty when an order made them
    std::vector<ReportRoutine> routines;
    kestrova::Measurements measured;  // [routine][size], nanoseconds per sort
    // The record bounds a saved run stored, which --png draws with as the run did.
    std::optional<std::array<double, 3>> storedBounds;  // max, min, min non-zero (seconds)

    // Filled by analyse().
    std::vector<std::vector<kestrova::Aggregates>> stats;  // [routine][size], nanoseconds
    std::vector<GrowthFit> timeFits, countFits;            // per routine
    // Per pair of routines (first < second, in the report's order), the sizes where their min-max
    // ranges over the batches overlap.
    struct Overlap {
        int first, second;
        std::vector<int> sizes;
    };
    std::vector<Overlap> overlaps;

    // The time recorded for a point: the median batch, nanoseconds per sort.
    double recorded(int routine, int size) const;
    // True when the five are all there: the control window's plot can be drawn.
    bool hasTheFive() const;
};

// The routines' names as the outputs write them.
ReportRoutine reportRoutine(const kestrova::Routine& routine);
// The CSV's name of a routine named `name` in the JSON: the five have their own.
std::string columnName(const std::string& name);

// The control window's record of the five, times added size by size in sort index order as the
// window adds them, so the recording rule leaves the same bounds; a saved run's stored bounds
// replace them. Null unless hasTheFive().
std::unique_ptr<SortGraph> windowRecord(const BatchReport& report);
// The record's title, as the control window makes it.
std::string recordTitle(const BatchReport& report);

// A record's times of one routine, by sort index.
const std::vector<double>& timesOf(const SortGraph& sg, int index);
std::vector<double>& timesOf(SortGraph& sg, int index);
