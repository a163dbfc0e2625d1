// The control window's record of a run, kept as the run goes.
#include "window_sink.h"

#include <FL/Fl_Select_Browser.H>

#include <cstdio>
#include <memory>

#include "SortGraph.h"
#include "globals.h"
#include "routine.h"

namespace kestrova {

Console& windowConsole() {
    static Console stdoutConsole(stdout);
    return stdoutConsole;
}

void WindowSink::started(std::uint32_t, const std::vector<int>& sizes) {
    sizes_ = sizes;
    const RunLabels labels = runLabels(in_);
    std::unique_ptr<char[]> title(new char[SortGraph::titleSize]);
    std::snprintf(title.get(), SortGraph::titleSize, "%s", labels.title.c_str());
    auto record = std::make_unique<SortGraph>(title.get());
    title.release();
    // Line n of the browser shows record n - 1: both grow in the same step. The line is made
    // first, so that once the record is listed nothing can fail before its line is.
    const std::string line = labels.browserLine;
    sortGraphs.push_back(record.get());
    record_ = record.release();
    graphBrowser->add(line.c_str());
    graphBrowser->value(static_cast<int>(sortGraphs.size()));
    mark_ = mark();
}

void WindowSink::sizeStarts(int k) {
    mark_ = mark();
    record_->addKeySize(static_cast<unsigned int>(sizes_[k]));
}

void WindowSink::turnMeasured(const MeasuredTurn& turn) {
    (record_->*builtinTable()[turn.routine].add)(turn.wallNs * 1e-9);
}

void WindowSink::stopped(const Completion& kept) {
    const char* why = kept.why == RunEnd::outOfMemory ? "Out of memory" : "Interrupted";
    if (record_ == nullptr) {
        windowConsole().notice(std::string(why) + ": the run stopped before it made a record.");
        return;
    }
    restore(mark_);
    const std::size_t sizes = record_->keySizes.size();
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s: the run stopped; its record keeps %zu complete file size%s.", why, sizes,
                  sizes == 1 ? "" : "s");
    windowConsole().notice(line);
}

void WindowSink::wrongResult(const std::string& what) {
    windowConsole().notice(what + ".");
}

WindowSink::Mark WindowSink::mark() const {
    return {record_->keySizes.size(), record_->maxTime, record_->minTime, record_->minNonZeroTime};
}

void WindowSink::restore(const Mark& m) {
    // Shrinking never allocates, so this is safe while memory is short.
    SortGraph& sg = *record_;
    sg.keySizes.resize(m.sizes);
    for (auto* times : {&sg.isTimes, &sg.bisTimes, &sg.ssTimes, &sg.msTimes, &sg.qsTimes})
        times->resize(m.sizes);
    sg.maxTime = m.maxTime;
    sg.minTime = m.minTime;
    sg.minNonZeroTime = m.minNonZeroTime;
}

}  // namespace kestrova
