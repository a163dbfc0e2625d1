// A run as JSON in Google Benchmark's layout, so that its tools (compare.py) read it as theirs,
// with kestrova's own fields beside it.
#pragma once

#include <functional>
#include <string>

#include "record.h"
#include "record_analysis.h"

namespace kestrova {

// Hands the JSON to `sink` piece by piece, a few kilobytes at a time, so a run of millions of
// batches never holds its whole file in memory. False as soon as the sink refuses a piece.
// Text from the machine that is not UTF-8 (a host name, say) is written with U+FFFD in place of
// each bad byte.
bool writeJson(const RunRecord& record, const RecordAnalysis& analysis,
               const std::function<bool(const std::string&)>& sink);
// The whole JSON as one string, for tests and small runs.
std::string toJson(const RunRecord& record, const RecordAnalysis& analysis);

// The run as Google Benchmark writes it with --benchmark_report_aggregates_only, made for readers
// that take every entry as a series of its own (github-action-benchmark charts each entry's
// real_time under its name): the context, then one entry per routine and size, its median batch
// ("insertionSort/1000_median", run_type "aggregate", aggregate_name "median", the time the run
// records), with the spread beside it as fields no such reader takes for a time: "stddev" in the
// time unit and "cv", the standard deviation over the mean, as a fraction (0.02 for 2 %); both
// absent where a point has one batch.
std::string toAggregatesJson(const RunRecord& record, const RecordAnalysis& analysis);

// Google Benchmark's unit of the times written: nanoseconds.
constexpr const char* jsonTimeUnit = "ns";

}  // namespace kestrova
