// Saved runs named on the command line, read and listed in the control window.
#include "saved.h"

#include <FL/Fl_Select_Browser.H>

#include <cstdio>
#include <new>

#include "SortGraph.h"
#include "console.h"
#include "globals.h"
#include "run_file.h"
#include "window_record.h"

namespace {

bool refuse(std::string& refusal, const std::string& line) {
    // The line quotes the file's fields and names: none of their control characters reaches the
    // console.
    refusal = kestrova::terminalText(line);
    return false;
}

}  // namespace

bool openSavedRun(const std::string& path, SavedRun& run, std::string& refusal) {
    std::string why;
    kestrova::RunRecord record;
    kestrova::RunFileRead read;
    try {
        read = kestrova::readSavedRun(path, record, why);
    } catch (const std::bad_alloc&) {
        // What was read so far is freed again: the runs already open, and the window, stay.
        return refuse(refusal, "Cannot open " + path + ": it needs more memory than is left.");
    }
    if (read == kestrova::RunFileRead::unreadable)
        return refuse(refusal, "Cannot open " + path + ": " + why + ".");
    if (read == kestrova::RunFileRead::notARun) {
        return refuse(refusal, "Cannot open " + path +
                                   ": it is not a run that kestrova-batch saved (" + why + ").");
    }
    run.record = kestrova::windowRecord(record);
    if (!run.record) {
        std::string names;
        for (const kestrova::RecordRoutine& routine : record.routines)
            names += (names.empty() ? "" : ", ") + routine.name;
        return refuse(refusal, "Cannot open " + path +
                                   ": the graph window plots the five routines, and this run "
                                   "timed " +
                                   names + ".");
    }
    run.line = kestrova::runLabels(record.inputs).browserLine;
    if (record.storedBounds && !kestrova::storedBoundsSound(*record.storedBounds)) {
        run.notice = kestrova::terminalText(
            path +
            ": its record's bounds are not ones a run leaves (min_time above max_time, "
            "or min_non_zero_time not above 0); they are recomputed from its times.");
    }
    return true;
}

void openSavedRuns(int count, const char* const* paths) {
    for (int i = 0; i < count; ++i) {
        SavedRun run;
        std::string refusal;
        if (!openSavedRun(paths[i], run, refusal)) {
            std::printf("%s\n", refusal.c_str());
            std::fflush(stdout);
            continue;
        }
        if (!run.notice.empty()) {
            std::printf("%s\n", run.notice.c_str());
            std::fflush(stdout);
        }
        // Line n of the browser shows record n - 1: both grow in the same step.
        kestrova::sortGraphs.push_back(run.record.get());
        run.record.release();
        kestrova::graphBrowser->add(run.line.c_str());
        kestrova::graphBrowser->value(static_cast<int>(kestrova::sortGraphs.size()));
    }
}
