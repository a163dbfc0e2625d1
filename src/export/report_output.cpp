// --report: a self-contained HTML page of a run, or of saved runs compared.
#include "comparison_view.h"
#include "output_formats.h"
#include "report_data.h"

namespace kestrova {

namespace {

// For saved runs compared, writes the comparison page; otherwise writes the single-run page. The
// whole HTML is built in memory, then committed in one commitBytes call.
class ReportOutput : public Output {
public:
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        const std::string page = run.comparison != nullptr
                                     ? comparisonHtml(comparisonPage(*run.comparison, run.request))
                                     : reportHtml(reportPage(run));
        return commitBytes(file, page, problem);
    }
};

}  // namespace

extern const OutputFormat reportFormat = {
    "--report",
    "a self-contained HTML report",
    "FILE",
    ".html",
    "Write a self-contained HTML report to FILE: the figure (log and linear), the times, the "
    "verdicts, the method and the command that repeats the run",
    needsNothing,
    OutputPicture::none,
    forComparison | toStdout,
    {"--per", "--no-cache-marks", "--linear"},
    [](const OutputChoice&, const OutputRequest&) -> std::unique_ptr<Output> {
        // The factory ignores both arguments: the writer keeps no settings and reads everything
        // from the RunView it is given.
        return std::make_unique<ReportOutput>();
    }};

}  // namespace kestrova
