// --csv: a run's times, or the comparisons' ratios, as CSV.
#include "csv.h"
#include "output_formats.h"

namespace kestrova {

namespace {

class CsvOutput : public Output {
public:
    // When the view carries a comparison, its ratios are written instead of the run's own times;
    // commitBytes writes the text to the file, and problem carries any failure.
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        return commitBytes(
            file, run.comparison != nullptr ? comparisonCsv(*run.comparison) : toCsv(run.record),
            problem);
    }
};

}  // namespace

// This is the format's entry: its flags allow a comparison and standard output, and the factory
// makes a new CsvOutput each time it is called.
extern const OutputFormat csvFormat = {
    "--csv",
    "CSV",
    "FILE",
    ".csv",
    "Write the times as CSV to FILE (- for stdout)",
    needsNothing,
    OutputPicture::none,
    forComparison | toStdout,
    {},
    [](const OutputChoice&, const OutputRequest&) -> std::unique_ptr<Output> {
        return std::make_unique<CsvOutput>();
    }};

}  // namespace kestrova
