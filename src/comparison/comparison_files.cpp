// A comparison of saved runs as CSV and JSON, and the changes beyond a bound.
#include <nlohmann/json.hpp>

#include "csv.h"
#include "run_comparison.h"

namespace kestrova {

namespace {

using Json = nlohmann::ordered_json;

// A CSV field: quoted as RFC 4180 does where it holds a comma, a quote or a line break.
std::string field(const std::string& text) {
    // A field with none of these characters goes out as it is; otherwise it is wrapped in quotes
    // and every quote is doubled, so a label a"b,c is written as "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

// Writes one row per comparison, routine and shared size. Times are kept in nanoseconds, so
// dividing by 1e9 gives seconds: 2500000 ns is written as 0.0025.
std::string comparisonCsv(const ComparisonSet& set) {
    std::string csv = "run,routine,size,base_seconds,new_seconds,ratio,low,high,p,p_holm,verdict\n";
    for (std::size_t c = 0; c < set.comparisons.size(); ++c) {
        for (const RoutineComparison& rc : set.comparisons[c].routines) {
            for (std::size_t k = 0; k < rc.sizes.size(); ++k) {
                // verdicts is read at every size index, so it must hold one entry per size, as
                // compareRuns builds it.
                const SizeVerdict& v = rc.verdicts[k];
                // labels[0] names the base, so comparison c takes labels[c + 1], the run set
                // against it.
                csv += field(set.labels[c + 1]) + "," + rc.routine + "," +
                       std::to_string(rc.sizes[k]) + "," + shortest(rc.base[k] / 1e9) + "," +
                       shortest(rc.next[k] / 1e9) + "," + shortest(v.ratio.ratio) + "," +
                       shortest(v.ratio.low) + "," + shortest(v.ratio.high) + "," +
                       shortest(v.ratio.p) + "," + shortest(v.adjustedP) + "," +
                       verdictWords(v.verdict) + "\n";
            }
        }
    }
    return csv;
}

// ordered_json keeps keys in insertion order, so each object lists its fields in the order written
// here.
std::string comparisonJson(const ComparisonSet& set) {
    Json doc;
    Json runs = Json::array();
    for (std::size_t i = 0; i < set.runs.size(); ++i) {
        const RunRecord& r = set.runs[i];
        // calibrated is true when the run kept any calibration turn at all.
        runs.push_back({{"file", set.files[i]},
                        {"label", set.labels[i]},
                        {"host_name", r.machine.hostName},
                        {"cpu_model", r.machine.cpuModel},
                        {"date", r.machine.date},
                        {"kestrova_version", r.version},
                        {"method", r.careful ? "careful" : "single batch"},
                        {"batches", r.batches},
                        {"calibrated", !r.calibrationWall.empty()},
                        {"command", r.command}});
    }
    doc["runs"] = runs;
    Json comparisons = Json::array();
    for (std::size_t c = 0; c < set.comparisons.size(); ++c) {
        const RunComparison& rc = set.comparisons[c];
        Json routines = Json::object();
        for (const RoutineComparison& routine : rc.routines) {
            Json sizes = Json::array();
            for (std::size_t k = 0; k < routine.sizes.size(); ++k) {
                const SizeVerdict& v = routine.verdicts[k];
                // base_time and new_time stay in nanoseconds, as time_unit says, while the CSV
                // gives seconds.
                sizes.push_back({{"size", routine.sizes[k]},
                                 {"base_time", routine.base[k]},
                                 {"new_time", routine.next[k]},
                                 {"time_unit", "ns"},
                                 {"ratio", v.ratio.ratio},
                                 {"low", v.ratio.low},
                                 {"high", v.ratio.high},
                                 {"p", v.ratio.p},
                                 {"p_holm", v.adjustedP},
                                 {"verdict", verdictWords(v.verdict)},
                                 {"from", v.onProcessor ? "cpu_time" : "real_time"},
                                 {"left_out_batches", v.leftOut}});
            }
            // Routines are keyed by name, so a second routine of the same name would replace the
            // first.
            routines[routine.routine] = sizes;
        }
        // Every comparison shares the base label labels[0].
        comparisons.push_back({{"base", set.labels[0]},
                               {"new", set.labels[c + 1]},
                               {"yardstick", rc.yardstick},
                               {"routines", routines},
                               {"left_out", rc.leftOut},
                               {"cautions", rc.cautions}});
    }
    doc["comparisons"] = comparisons;
    // Indents by two spaces and keeps non-ASCII text as UTF-8. The replace handler writes invalid
    // UTF-8 in a host name or command as U+FFFD rather than throwing. A closing newline ends the
    // file.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace kestrova
