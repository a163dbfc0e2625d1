// The control window's sink of a run: the record that "Run Sorts" lists, made once the key file
// is ready, filled as each turn ends, and cut back to its complete sizes when the run stops.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "inputs.h"
#include "sink.h"

class SortGraph;

namespace kestrova {

// The program is a console program: its progress lines go to standard output.
Console& windowConsole();

class WindowSink : public RunSink {
public:
    explicit WindowSink(const RunInputs& in) : in_(in) {}

    // The run's record once started: listed in kestrova::sortGraphs and the browser, which own
    // it from then on. Null before.
    SortGraph* record() const { return record_; }

    void started(std::uint32_t seed, const std::vector<int>& sizes) override;
    void sizeStarts(int k) override;
    void turnMeasured(const MeasuredTurn& turn) override;
    void stopped(const Completion& kept) override;
    // The five are timed as they are, unchecked: no result is found wrong here.
    void wrongResult(const std::string& what) override;

private:
    // What a record held before the size in progress: a run that stops keeps complete sizes
    // only, with the bounds those sizes left.
    struct Mark {
        std::size_t sizes = 0;
        double maxTime = 0, minTime = 0, minNonZeroTime = 0;
    };
    Mark mark() const;
    void restore(const Mark& mark);

    RunInputs in_;
    std::vector<int> sizes_;
    SortGraph* record_ = nullptr;
    Mark mark_;
};

}  // namespace kestrova
