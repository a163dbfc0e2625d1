// --json: a run in Google Benchmark's layout, streamed in pieces, or the comparisons as JSON.
#include "json_writer.h"
#include "output_formats.h"

namespace kestrova {

namespace {

class JsonOutput : public Output {
public:
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        std::string error;
        if (run.comparison != nullptr)
            return commitBytes(file, comparisonJson(*run.comparison), problem);
        // A run of millions of batches never holds its whole JSON in memory.
        if (writeJson(run.record, run.analysis,
                      [&](const std::string& piece) { return file.write(piece, error); }) &&
            file.commit(error))
            return true;
        problem = "cannot write " + file.path() + ": " + error;
        return false;
    }
};

}  // namespace

extern const OutputFormat jsonFormat = {
    "--json",
    "JSON in Google Benchmark's layout",
    "FILE",
    ".json",
    "Write the run as JSON in Google Benchmark's layout to FILE",
    needsNothing,
    OutputPicture::none,
    forComparison | toStdout,
    {},
    [](const OutputChoice&, const OutputRequest&) -> std::unique_ptr<Output> {
        return std::make_unique<JsonOutput>();
    }};

}  // namespace kestrova
