/*
 * Names a run's routines for its outputs, takes each point's recorded time, and builds the control
 * window's SortGraph record from a BatchReport. windowRecord first needs the five routines. It
 * maps each sort index to its routine's position in the report, then adds size by size the key
 * count and each routine's median time in seconds, in sort index order. A saved run's stored
 * bounds then replace the ones those adds left. timesOf picks one of the record's five time
 * vectors by sort index.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

using kestrova::routineCount;

namespace {

// The CSV's names of the five, in sort index order.
const char* const csvNames[routineCount] = {"insertion_sort", "binary_insertion_sort", "shell_sort",
                                            "merge_sort", "quick_sort"};

}  // namespace

// The five have CSV names at the same position as in routineNames; any other name, such as a
// plug-in's, is returned as it is.
std::string columnName(const std::string& name) {
    for (int i = 0; i < routineCount; ++i) {
        if (name == kestrova::routineNames[i]) return csvNames[i];
    }
    return name;
}

ReportRoutine reportRoutine(const kestrova::Routine& routine) {
    return {routine.name, columnName(routine.name), routine.index};
}

// With one batch its time is the point's time; otherwise it is the median of the batches' wall
// times.
double BatchReport::recorded(int routine, int size) const {
    const std::vector<double>& walls = measured.points[routine][size].wall;
    return walls.size() == 1 ? walls[0] : kestrova::median(walls);
}

// Each sort index 0 to 4 must belong to some routine; a routine listed twice or a plug-in does not
// make up for a missing one.
bool BatchReport::hasTheFive() const {
    for (int i = 0; i < routineCount; ++i) {
        if (std::none_of(routines.begin(), routines.end(),
                         [i](const ReportRoutine& r) { return r.index == i; }))
            return false;
    }
    return true;
}

std::string recordTitle(const BatchReport& report) {
    if (report.keysFile.empty()) return kestrova::runLabels(report.inputs).title;
    char title[SortGraph::titleSize];
    std::snprintf(title, sizeof title, "Sort Times for the Keys of %s in Range %d to %d",
                  report.keysFile.c_str(), static_cast<int>(report.inputs.lower),
                  static_cast<int>(report.inputs.upper));
    return title;
}

std::unique_ptr<SortGraph> windowRecord(const BatchReport& r) {
    if (!r.hasTheFive()) return nullptr;
    // `of[i]` is the report position of the routine with sort index i. Plug-ins, with index -1,
    // are skipped; hasTheFive ensures all five entries are set.
    int of[routineCount];
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        if (r.routines[i].index >= 0) of[r.routines[i].index] = static_cast<int>(i);
    }
    // The title is limited to SortGraph::titleSize bytes; snprintf cuts a longer one short.
    char* title = new char[SortGraph::titleSize];
    std::snprintf(title, SortGraph::titleSize, "%s", recordTitle(r).c_str());
    auto sg = std::make_unique<SortGraph>(title);
    void (SortGraph::*const add[routineCount])(double) = {
        &SortGraph::addisTime, &SortGraph::addbisTime, &SortGraph::addssTime, &SortGraph::addmsTime,
        &SortGraph::addqsTime};
    // Nanoseconds become seconds: 2,500,000 ns per sort is added as 0.0025.
    for (std::size_t k = 0; k < r.measured.sizes.size(); ++k) {
        sg->addKeySize(static_cast<unsigned int>(r.measured.sizes[k]));
        for (int i = 0; i < routineCount; ++i)
            (sg.get()->*add[i])(r.recorded(of[i], static_cast<int>(k)) / 1e9);
    }
    if (r.storedBounds) {
        sg->maxTime = (*r.storedBounds)[0];
        sg->minTime = (*r.storedBounds)[1];
        sg->minNonZeroTime = (*r.storedBounds)[2];
    }
    return sg;
}

const std::vector<double>& timesOf(const SortGraph& sg, int index) {
    const std::vector<double>* times[routineCount] = {&sg.isTimes, &sg.bisTimes, &sg.ssTimes,
                                                      &sg.msTimes, &sg.qsTimes};
    return *times[index];
}

// The const overload does the lookup; casting away const is valid because `sg` was passed
// non-const.
std::vector<double>& timesOf(SortGraph& sg, int index) {
    return const_cast<std::vector<double>&>(timesOf(static_cast<const SortGraph&>(sg), index));
}
