// The adapter from a run record to the control window's SortGraph.
#include "window_record.h"

#include <cstdio>
#include <vector>

#include "SortGraph.h"
#include "json_reader.h"

namespace kestrova {

// The title buffer below is sized by SortGraph::titleSize and filled from recordTitle, so the
// build fails unless the two sizes are equal.
static_assert(SortGraph::titleSize == recordTitleSize, "the window's title holds the record's");

std::unique_ptr<SortGraph> windowRecord(const RunRecord& r) {
    if (!r.hasTheFive()) return nullptr;
    const std::vector<BuiltinRoutine>& table = builtinTable();
    // Maps each built-in table index to the position in r.routines of the routine with that
    // sortIndex; routines with a negative sortIndex are skipped, and an index no routine names
    // stays 0.
    std::vector<int> of(table.size());
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        if (r.routines[i].sortIndex >= 0) of[r.routines[i].sortIndex] = static_cast<int>(i);
    }
    char* title = new char[SortGraph::titleSize];
    std::snprintf(title, SortGraph::titleSize, "%s", recordTitle(r).c_str());
    auto sg = std::make_unique<SortGraph>(title);
    // Each size's key count goes in first, then one value per built-in in table order, each
    // recorded value divided by 1e9.
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        sg->addKeySize(static_cast<unsigned int>(r.sizes[k]));
        for (std::size_t i = 0; i < table.size(); ++i)
            (sg.get()->*table[i].add)(r.recorded(of[i], static_cast<int>(k)) / 1e9);
    }
    // Stored bounds replace the computed ones only when storedBoundsSound accepts them: entry 0 is
    // the maximum, 1 the minimum, 2 the minimum above zero.
    if (r.storedBounds && storedBoundsSound(*r.storedBounds)) {
        sg->maxTime = (*r.storedBounds)[0];
        sg->minTime = (*r.storedBounds)[1];
        sg->minNonZeroTime = (*r.storedBounds)[2];
    }
    return sg;
}

std::unique_ptr<SortGraph> windowRecordFromJson(const std::string& text, std::string& reason) {
    RunRecord record;
    if (!readRecord(text, record, reason)) return nullptr;
    std::unique_ptr<SortGraph> sg = windowRecord(record);
    // windowRecord returns null only when hasTheFive fails, so that is the reason given.
    if (!sg) reason = "it does not time all five routines, and the control window plots the five";
    return sg;
}

}  // namespace kestrova
