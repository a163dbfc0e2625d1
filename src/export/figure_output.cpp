// --figure: a figure for slides and papers, as SVG, PDF or PNG, in its style.
#include "comparison_view.h"
#include "figure_data.h"
#include "output_formats.h"

namespace kestrova {

namespace {

class FigureOutput : public Output {
public:
    explicit FigureOutput(const OutputChoice& figure) : figure_(figure) {}
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        std::string bytes, error;
        if (!renderFigure(figureOf(run), figure_.figureFormat, figure_.width, figure_.height, bytes,
                          error)) {
            problem = "cannot draw " + file.path() + ": " + error;
            return false;
        }
        return commitBytes(file, bytes, problem);
    }

private:
    // Runs compared: their ratios (or times overlaid); a run against one of its routines: the
    // ratio view; any other run: its times.
    FigureData figureOf(const RunView& run) const {
        if (run.comparison != nullptr)
            return comparisonFigure(*run.comparison, run.request, figure_.style);
        if (run.analysis.reference >= 0)
            return ratioFigureData(run.record, run.analysis, run.request, figure_.style);
        return figureData(run.record, run.analysis, run.request, figure_.style);
    }

    OutputChoice figure_;
};

}  // namespace

extern const OutputFormat figureFormat = {
    "--figure",
    "a figure as SVG, PDF or PNG",
    "[STYLE:]FILE",
    "",
    "Write a figure for slides and papers to FILE: .svg (text stays text), .pdf or .png, by its "
    "extension; --linear for a linear time axis. Repeatable; STYLE:FILE (slide:talk.png) gives "
    "that figure a style of its own",
    needsNothing,
    OutputPicture::figure,
    forComparison | toStdout | repeatable,
    {"--figure-size", "--figure-style", "--figure-title", "--per", "--no-cache-marks", "--linear"},
    [](const OutputChoice& choice, const OutputRequest&) -> std::unique_ptr<Output> {
        return std::make_unique<FigureOutput>(choice);
    }};

}  // namespace kestrova
