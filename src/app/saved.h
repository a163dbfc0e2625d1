// Runs that kestrova-batch saved, opened into the control window's list.
#pragma once

#include <memory>
#include <string>

class SortGraph;

struct SavedRun {
    std::unique_ptr<SortGraph> record;
    std::string line;    // the browser line a run of its inputs would have
    std::string notice;  // a console line about what was set aside in reading it; empty: none
};

// Reads the saved run at `path`; false with the console line that says why it is not one, its
// control characters shown as '?' (terminalText).
bool openSavedRun(const std::string& path, SavedRun& run, std::string& refusal);

// Opens each path into the list (kestrova::sortGraphs and the browser), the last one selected;
// each file that is not a saved run gets one console line, and the others still open.
void openSavedRuns(int count, const char* const* paths);
