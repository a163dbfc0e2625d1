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

// A picture: its file and its size in pixels (points for SVG and PDF).
struct PictureRequest {
    std::string path;
    int width = 0, height = 0;
};

struct FigureRequest {
    PictureRequest picture;
    FigureFormat format = FigureFormat::svg;  // from the file name's extension
    FigureStyle style = FigureStyle::screen;  // where this one will be seen
};

// The files to write; an empty path writes none.
struct OutputRequest {
    std::string csv, json, report;
    std::optional<PictureRequest> png;   // the graph window's plot
    std::vector<FigureRequest> figures;  // --figure, each in its own format
    bool linear = false;                 // a linear time axis in the pictures
    // How the figures are drawn: their heading (--figure-title none hides it, any other text
    // replaces the title), the growth view (--per), and the marks of the keys that fill each
    // cache.
    std::optional<std::string> figureTitle;
    GrowthDivisor per = GrowthDivisor::none;
    bool cacheMarks = true;
    // --compare --overlay: the figure draws the runs' times over one another, not their ratios.
    bool overlay = false;
};

// What every writer is given: the run and its analysis, how the pictures are drawn, and the
// command line that repeats the run.
struct RunView {
    const RunRecord& record;
    const RecordAnalysis& analysis;
    const OutputRequest& request;
    std::string repeatCommand;
    // --compare: the saved runs and their comparisons, `record` being the base; null otherwise.
    const ComparisonSet* comparison = nullptr;
};

// One output format.
class Output {
public:
    virtual ~Output() = default;
    // Writes `run` into `file`, which is committed here; false with the line that says why.
    virtual bool write(const RunView& run, OutputFile& file, std::string& problem) const = 0;
    // What its failure before any byte is: "draw" for a picture, "write" otherwise.
    virtual const char* makes() const { return "write"; }
    // Empty when it can be made at all; checked before the work (a picture needs a font and,
    // for the graph window's plot, an offscreen OpenGL context).
    virtual std::string problemBeforeWork() const { return {}; }
};

// Called around every commit that may wait for a pipe's reader (standard output, a named pipe):
// true before, false after.
using WaitNotice = std::function<void(bool waiting)>;

// Hands `bytes` to `file` and commits it; false with "cannot write PATH: why".
bool commitBytes(OutputFile& file, const std::string& bytes, std::string& problem);

// The outputs a request asks for, in the order they are written: CSV, JSON, PNG, the figures,
// the report.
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
        std::string path;
        std::unique_ptr<Output> output;
        OutputFile file;
    };
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace kestrova
