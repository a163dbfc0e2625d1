// The outputs of a run: what each is asked to be, one small interface that every format's writer
// implements, and the set of files opened before the work and written whole after it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "figure.h"
#include "output_file.h"
#include "record.h"
#include "record_analysis.h"
#include "run_comparison.h"

namespace kestrova {

struct OutputFormat;

// One file asked for: its format (an entry of outputFormats()), its path, and for a picture its
// size and, for a figure, its format and style.
struct OutputChoice {
    const OutputFormat* format = nullptr;
    std::string path;
    int width = 0, height = 0;  // a picture's size in pixels (points for SVG and PDF)
    FigureFormat figureFormat = FigureFormat::svg;  // --figure: from the file name's extension
    FigureStyle style = FigureStyle::screen;        // --figure: where this one will be seen
};

// The files to write, and how the pictures among them are drawn.
struct OutputRequest {
    std::vector<OutputChoice> files;  // in the registry's order, each format's in the order given
    bool linear = false;              // a linear time axis in the pictures
    // How the figures are drawn: their heading (--figure-title none hides it, any other text
    // replaces the title), the growth view (--per), and the marks of the keys that fill each
    // cache.
    std::optional<std::string> figureTitle;
    GrowthDivisor per = GrowthDivisor::none;
    bool cacheMarks = true;
    // --compare --overlay: the figure draws the runs' times over one another, not their ratios.
    bool overlay = false;
    // --fail-if-slower: the bound a gate judges by, which the outputs that say the verdicts put
    // first.
    std::optional<double> failIfSlower;

    // True when a file of the format of this option is asked for.
    bool asks(const std::string& option) const;
};

// What every writer is given: the run and its analysis, how the pictures are drawn, and the
// command line that repeats the run.
struct RunView {
    const RunRecord& record;
    const RecordAnalysis& analysis;
    const OutputRequest& request;
    std::string repeatCommand;
    // --compare: the saved runs, their analyses and their comparisons, `record` being the base
    // and `analysis` its analysis; null otherwise.
    const ComparisonSet* comparison = nullptr;
};

// One output format.
class Output {
public:
    virtual ~Output() = default;
    // Writes `run` into `file`, which is committed here; false with the line that says why.
    virtual bool write(const RunView& run, OutputFile& file, std::string& problem) const = 0;
};

// Called around every commit that may wait for a pipe's reader (standard output, a named pipe):
// true before, false after.
using WaitNotice = std::function<void(bool waiting)>;

// Hands `bytes` to `file` and commits it; false with "cannot write PATH: why".
bool commitBytes(OutputFile& file, const std::string& bytes, std::string& problem);

// The outputs a request asks for, in the order they are written: the registry's.
class Outputs {
public:
    explicit Outputs(const OutputRequest& request);
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // Opens every file (a temporary beside each) and checks that each can be made; false with
    // the line that says why, after which nothing is left behind.
    bool open(std::string& problem);
    // Writes each; false when any could not be (the others still are), with a line each printed
    // through `say`. Running out of memory loses only the output it happened in.
    bool write(const RunView& run, const WaitNotice& waiting,
               const std::function<void(const std::string&)>& say);
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        OutputChoice choice;
        std::unique_ptr<Output> output;
        OutputFile file;
    };
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace kestrova
