// --json-aggregates: the run as Google Benchmark's aggregates-only JSON, one entry per routine and
// size, for readers that chart every entry as a series.
#include "json_writer.h"
#include "output_formats.h"

namespace kestrova {

namespace {

class JsonAggregatesOutput : public Output {
public:
    bool write(const RunView& run, OutputFile& file, std::string& problem) const override {
        return commitBytes(file, toAggregatesJson(run.record, run.analysis), problem);
    }
};

}  // namespace

extern const OutputFormat jsonAggregatesFormat = {
    "--json-aggregates",
    "one median per routine and size as JSON for CI charts",
    "FILE",
    ".json",
    "Write the run as Google Benchmark writes it with --benchmark_report_aggregates_only, one "
    "entry per routine and size (its median, with stddev and cv beside it as fields), to FILE, "
    "so that github-action-benchmark and other readers of Google Benchmark's JSON chart one "
    "series per routine and size",
    needsNothing,
    OutputPicture::none,
    toStdout,
    {},
    [](const OutputChoice&, const OutputRequest&) -> std::unique_ptr<Output> {
        return std::make_unique<JsonAggregatesOutput>();
    }};

}  // namespace kestrova
