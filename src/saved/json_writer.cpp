// A run record and its analysis as JSON in Google Benchmark's layout, streamed in pieces.
#include "json_writer.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "record_bounds.h"

namespace kestrova {

namespace {

using Json = nlohmann::ordered_json;

// Pieces of about this size go to the sink: large enough for few writes, small enough that a run
// of millions of batches holds no more than this of its JSON at once.
constexpr std::size_t pieceSize = 64 * 1024;

// Any text may come from the machine: bytes that are not UTF-8 become U+FFFD instead of throwing.
std::string dump(const Json& j, int indent) {
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// `j` dumped at indent 2, each line after the first moved right by `depth` levels, for a value
// nested that deep in the file.
std::string nested(const Json& j, int depth) {
    const std::string text = dump(j, 2), indent(2 * depth, ' ');
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out;
}

Json fitJson(const GrowthFit& fit) {
    Json j;
    j["points"] = fit.points;
    j["verdict"] = fit.verdict;
    j["consistent"] = fit.consistent;
    if (!fit.valid) return j;
    j["exponent"] = fit.exponent;
    j["exponent_stderr"] = fit.exponentError;
    j["best"] = fit.best;
    j["coefficient"] = fit.coefficient;
    j["rms"] = fit.rms;
    return j;
}

// A batch's kernel evidence, as fields beside its times (in the file's unit, per sort); nothing
// where the run read none.
void addEvidence(Json& j, const KernelEvidence& e) {
    if (!e.known()) return;
    j["run_queue_time"] = e.runQueueNs;
    j["other_threads_time"] = e.otherThreadsNs;
    j["steal_time"] = e.stealNs;
    if (e.voluntarySwitches >= 0) {
        j["voluntary_switches"] = e.voluntarySwitches;
        j["involuntary_switches"] = e.involuntarySwitches;
    }
    j["other_threads"] = e.otherThreads;
}

Json contextJson(const RunRecord& r) {
    const MachineInfo& m = r.machine;
    Json c;
    c["date"] = m.date;
    c["host_name"] = m.hostName;
    c["cpu_model"] = m.cpuModel;
    c["executable"] = "kestrova-batch";
    c["num_cpus"] = m.cpus;
    c["mhz_per_cpu"] = static_cast<int>(std::lround(m.mhz));
    c["cpu_scaling_enabled"] = frequencyScaling(m);
    Json caches = Json::array();
    for (const CacheInfo& cache : m.caches) {
        caches.push_back({{"type", cache.type},
                          {"level", cache.level},
                          {"size", cache.size},
                          {"num_sharing", cache.sharing}});
    }
    c["caches"] = caches;
    c["load_avg"] = {m.load[0], m.load[1], m.load[2]};
    if (!r.buildType.empty()) c["library_build_type"] = r.buildType;
    c["json_schema_version"] = 1;
    if (!r.version.empty()) c["kestrova_version"] = r.version;
    if (!r.compiler.empty()) c["compiler"] = r.compiler;
    if (!m.os.empty()) c["os"] = m.os;
    if (!m.kernel.empty()) c["kernel"] = m.kernel;
    c["command"] = r.command;
    c["lower"] = r.inputs.lower;
    c["upper"] = r.inputs.upper;
    c["points"] = r.inputs.points;
    c["iterations"] = r.inputs.iterations;
    c["order"] = r.keysFile.empty() ? keyOrderName(r.inputs.order) : "given";
    if (!r.keysFile.empty()) c["keys"] = r.keysFile;
    c["seed"] = r.inputs.seed.value_or(0);
    c["spacing"] = spacingName(r.spacing);
    Json names = Json::array();
    for (const RecordRoutine& routine : r.routines)
        names.push_back(routine.name);
    c["routines"] = names;
    Json labels = Json::array();
    bool ownLabels = false;
    for (const RecordRoutine& routine : r.routines) {
        labels.push_back(routine.label);
        ownLabels = ownLabels || (routine.sortIndex < 0 && routine.label != routine.name);
    }
    // The five's labels are the program's own; only a plug-in's own label needs keeping.
    if (ownLabels) c["routine_labels"] = labels;
    c["method"] = r.careful ? "careful" : "single batch";
    c["counts"] = r.counts;
    c["batches"] = r.batchesAsked;
    c["batches_complete"] = r.batches;
    c["reruns"] = r.reruns;
    c["warm_up_seconds"] = r.warmUpSeconds;
    if (r.goal.asked()) {
        // What the rounds went on towards, what they reached and why they stopped.
        Json g;
        if (r.goal.percent > 0) g["precision_percent"] = r.goal.percent;
        if (r.goal.seconds > 0) g["time_budget_seconds"] = r.goal.seconds;
        g["resolution"] = r.goal.reference.empty()
                              ? "half-width of each point's Hodges-Lehmann interval of its time"
                              : "half-width of the Hodges-Lehmann interval of each routine's "
                                "ratio to the reference, round by round";
        g["level"] = "1 - 0.05 / sizes";
        if (!r.goal.reference.empty()) g["reference"] = r.goal.reference;
        // null while too few rounds bound any interval.
        g["reached_percent"] = std::isfinite(r.goal.reached) ? Json(r.goal.reached) : Json(nullptr);
        if (!r.goal.widestRoutine.empty()) {
            g["widest_routine"] = r.goal.widestRoutine;
            g["widest_size"] = r.goal.widestSize;
        }
        g["stopped"] = r.goal.stopped;
        g["rounds_seconds"] = r.goal.spentSeconds;
        c["goal"] = g;
    }
    c["timer"] = r.careful ? "real_time: steady_clock per batch, the median batch recorded; "
                             "cpu_time: the measuring process's CPU clock, all its threads"
                           : "real_time: steady_clock per batch; cpu_time: the measuring "
                             "process's CPU clock";
    const bool evidence =
        !r.points.empty() && !r.points[0].empty() && !r.points[0][0].evidence.empty();
    if (evidence)
        c["kernel_evidence"] =
            "run_queue_time: the measuring thread waited for a processor (schedstat); "
            "other_threads_time: CPU time of the process's other threads; steal_time: the "
            "hypervisor's; voluntary_switches and involuntary_switches: getrusage, per batch";
    Json left = Json::object();
    for (const RecordRoutine& routine : r.routines) {
        if (routine.threadsLeft > 0) left[routine.name] = routine.threadsLeft;
    }
    if (!left.empty()) c["threads_left"] = left;
    // Which code each plug-in was: its path as given and its library's SHA-256.
    Json libraries = Json::object();
    for (const RecordRoutine& routine : r.routines) {
        if (routine.sortIndex < 0 && !routine.sha256.empty())
            libraries[routine.name] = {{"path", routine.path}, {"sha256", routine.sha256}};
    }
    if (!libraries.empty()) c["plugin_libraries"] = libraries;
    c["malloc_keeps_freed_memory"] = r.mallocKeepsFreedMemory;
    return c;
}

// The fields every entry of one routine and size shares, in Google Benchmark's order.
Json entry(const RunRecord& r, std::size_t i, std::size_t k, const std::string& suffix) {
    const int size = r.sizes[k];
    const std::string runName = r.routines[i].name + "/" + std::to_string(size);
    Json e;
    e["name"] = runName + suffix;
    e["family_index"] = static_cast<int>(i);
    e["per_family_instance_index"] = static_cast<int>(k);
    e["run_name"] = runName;
    e["routine"] = r.routines[i].name;
    if (r.routines[i].sortIndex >= 0) e["sort_index"] = r.routines[i].sortIndex;
    e["size_index"] = static_cast<int>(k);
    e["size"] = size;
    return e;
}

// The entries of routine i at size k: one per batch, then the aggregates over the batches.
void addEntries(const RunRecord& r, const RecordAnalysis& a, std::size_t i, std::size_t k,
                std::string& out) {
    const PointRecord& p = r.points[i][k];
    const int batches = static_cast<int>(p.wall.size());
    const auto add = [&](Json& e) {
        if (p.count >= 0) e["count"] = p.count;
        if (!out.empty()) out += ",\n";
        out += "    " + nested(e, 2);
    };
    for (int b = 0; b < batches; ++b) {
        Json e = entry(r, i, k, "");
        e["run_type"] = "iteration";
        e["repetitions"] = batches;
        e["repetition_index"] = b;
        e["threads"] = 1;
        e["iterations"] = static_cast<long long>(r.inputs.iterations);
        e["real_time"] = p.wall[b];
        e["cpu_time"] = p.cpu[b];
        e["time_unit"] = jsonTimeUnit;
        if (static_cast<std::size_t>(b) < p.evidence.size()) addEvidence(e, p.evidence[b]);
        add(e);
    }
    if (batches > 1) {
        const Aggregates wall = a.stats[i][k], cpu = aggregate(p.cpu);
        const struct {
            const char* name;
            double real, cpu;
            bool percentage;
        } aggregates[] = {
            {"mean", wall.mean, cpu.mean, false},       {"median", wall.median, cpu.median, false},
            {"stddev", wall.stddev, cpu.stddev, false}, {"cv", wall.cv, cpu.cv, true},
            {"min", wall.min, cpu.min, false},          {"max", wall.max, cpu.max, false}};
        for (const auto& a : aggregates) {
            Json e = entry(r, i, k, std::string("_") + a.name);
            e["run_type"] = "aggregate";
            e["repetitions"] = batches;
            e["threads"] = 1;
            e["aggregate_name"] = a.name;
            e["aggregate_unit"] = a.percentage ? "percentage" : "time";
            e["iterations"] = batches;
            e["real_time"] = a.real;
            e["cpu_time"] = a.cpu;
            e["time_unit"] = jsonTimeUnit;
            add(e);
        }
    }
}

// A point's own evidence: preempted batches, whether it is disturbed, what it resolves, and
// whether its batches fell into two speed states.
Json pointJson(const RunRecord& r, const RecordAnalysis& a, std::size_t i, std::size_t k) {
    const PointQuality& q = a.quality[i][k];
    Json p;
    p["routine"] = r.routines[i].name;
    p["size"] = r.sizes[k];
    p["preempted_batches"] = q.preempted;
    p["disturbed"] = q.disturbed;
    if (std::isfinite(q.resolution)) p["resolution"] = q.resolution;
    p["two_speeds"] = q.twoSpeeds;
    p["speed_ratio"] = q.speedRatio;
    return p;
}

// One routine against another at every size: "ratio" is the second's time over the first's.
Json verdictsJson(const RunRecord& r, const std::vector<SizeVerdict>& verdicts) {
    Json sizes = Json::array();
    for (std::size_t k = 0; k < verdicts.size() && k < r.sizes.size(); ++k) {
        const SizeVerdict& v = verdicts[k];
        Json s;
        s["size"] = r.sizes[k];
        s["ratio"] = v.ratio.ratio;
        s["low"] = v.ratio.low;
        s["high"] = v.ratio.high;
        s["p"] = v.ratio.p;
        s["p_holm"] = v.adjustedP;
        // The times the test compared: wall times, or on-processor times where other work
        // disturbed the wall times at this size.
        s["from"] = v.onProcessor ? "cpu_time" : "real_time";
        if (v.leftOut > 0) s["left_out_batches"] = v.leftOut;
        // Named by which of the pair is the faster one.
        s["verdict"] = v.verdict == Verdict::faster   ? "second faster"
                       : v.verdict == Verdict::slower ? "first faster"
                                                      : verdictWords(v.verdict);
        sizes.push_back(s);
    }
    return sizes;
}

// What follows the benchmarks: the record, the run's disturbance and each point's evidence, the
// growth verdicts, the overlaps, which routine is faster than which.
Json tailJson(const RunRecord& r, const RecordAnalysis& a) {
    Json tail;
    if (const std::optional<RecordBounds> bounds = recordBounds(r)) {
        tail["record"] = {{"title", recordTitle(r).substr(0, recordTitleSize - 1)},
                          {"max_time", bounds->max},
                          {"min_time", bounds->min},
                          {"min_non_zero_time", bounds->minNonZero}};
    }
    if (!r.calibrationWall.empty()) {
        tail["calibration"] = {{"routine", calibrationRoutine},  {"keys", calibrationKeys},
                               {"sorts", calibrationSorts},      {"time_unit", jsonTimeUnit},
                               {"real_time", r.calibrationWall}, {"cpu_time", r.calibrationCpu}};
        if (r.calibrationEvidence.size() == r.calibrationWall.size() &&
            r.calibrationEvidence.front().known()) {
            Json evidence = Json::array();
            for (const KernelEvidence& e : r.calibrationEvidence) {
                Json j = Json::object();
                addEvidence(j, e);
                evidence.push_back(j);
            }
            tail["calibration"]["evidence"] = evidence;
        }
    }
    tail["disturbance"] = {{"lost_share", a.lostShare},
                           {"points", a.points},
                           {"disturbed_points", a.disturbed},
                           {"batches", a.batchesRecorded},
                           {"preempted_batches", a.batchesPreempted},
                           {"two_speed_points", a.twoSpeedPoints},
                           {"speed_step", a.speedStep}};
    Json growth = Json::object();
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        Json g;
        g["time"] = fitJson(a.timeFits[i]);
        g["time"]["from"] = a.fitFromCpu[i] ? "cpu_time" : "real_time";
        if (r.counts && r.routines[i].sortIndex >= 0) g["count"] = fitJson(a.countFits[i]);
        growth[r.routines[i].name] = g;
    }
    tail["growth"] = growth;
    if (r.careful) {
        if (a.neighboursOnly)
            tail["overlaps_compare"] = "routines next to each other in the order of their medians";
        Json overlaps = Json::array();
        for (const auto& o : a.overlaps) {
            overlaps.push_back({{"routines", {r.routines[o.first].name, r.routines[o.second].name}},
                                {"sizes", o.sizes}});
        }
        tail["overlaps"] = overlaps;
    }
    if (!a.pairs.empty()) {
        Json pairs = Json::array();
        for (const RecordAnalysis::Pair& pair : a.pairs) {
            pairs.push_back(
                {{"routines", {r.routines[pair.first].name, r.routines[pair.second].name}},
                 {"sizes", verdictsJson(r, pair.sizes)}});
        }
        tail["pairs"] = pairs;
        Json fastest = Json::array();
        for (std::size_t k = 0; k < r.sizes.size(); ++k) {
            fastest.push_back({{"size", r.sizes[k]},
                               {"routine", a.fastest[k] >= 0 ? Json(r.routines[a.fastest[k]].name)
                                                             : Json(nullptr)}});
        }
        tail["fastest"] = fastest;
    }
    if (a.reference >= 0) {
        Json relative = Json::object();
        for (std::size_t i = 0; i < r.routines.size(); ++i)
            relative[r.routines[i].name] = verdictsJson(r, a.relative[i]);
        tail["relative_to"] = {{"routine", r.routines[a.reference].name}, {"routines", relative}};
    }
    return tail;
}

}  // namespace

bool writeJson(const RunRecord& r, const RecordAnalysis& a,
               const std::function<bool(const std::string&)>& sink) {
    std::string piece = "{\n  \"context\": " + nested(contextJson(r), 1) + ",\n  \"benchmarks\": [";
    bool first = true;
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            std::string entries;
            addEntries(r, a, i, k, entries);
            if (entries.empty()) continue;
            piece += first ? "\n" : ",\n";
            piece += entries;
            first = false;
            if (piece.size() >= pieceSize) {
                if (!sink(piece)) return false;
                piece.clear();
            }
        }
    }
    piece += first ? "],\n" : "\n  ],\n";
    // The tail's members continue the top object: "{\n  \"record\": ...\n}" without its braces.
    const std::string tail = dump(tailJson(r, a), 2);
    piece += tail.substr(2, tail.size() - 4) + ",\n  \"points\": [";
    // Each point's own evidence last, piece by piece: linear in routines x sizes.
    first = true;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        for (std::size_t k = 0; k < r.sizes.size(); ++k) {
            piece += first ? "\n    " : ",\n    ";
            piece += nested(pointJson(r, a, i, k), 2);
            first = false;
            if (piece.size() >= pieceSize) {
                if (!sink(piece)) return false;
                piece.clear();
            }
        }
    }
    piece += first ? "]\n}\n" : "\n  ]\n}\n";
    return sink(piece);
}

std::string toAggregatesJson(const RunRecord& r, const RecordAnalysis& a) {
    Json benchmarks = Json::array();
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            const PointRecord& p = r.points[i][k];
            if (p.wall.empty()) continue;
            const int batches = static_cast<int>(p.wall.size());
            const Aggregates& wall = a.stats[i][k];
            Json e = entry(r, i, k, "_median");
            e["run_type"] = "aggregate";
            e["repetitions"] = batches;
            e["threads"] = 1;
            e["aggregate_name"] = "median";
            e["aggregate_unit"] = "time";
            e["iterations"] = batches;
            e["real_time"] = wall.median;
            e["cpu_time"] = median(p.cpu);
            e["time_unit"] = jsonTimeUnit;
            if (batches > 1) {
                e["stddev"] = wall.stddev;
                e["cv"] = wall.cv;
            }
            if (p.count >= 0) e["count"] = p.count;
            benchmarks.push_back(e);
        }
    }
    Json all;
    all["context"] = contextJson(r);
    // The kernel's accounts are per batch, and this file has none.
    all["context"].erase("kernel_evidence");
    all["benchmarks"] = benchmarks;
    return dump(all, 2) + "\n";
}

std::string toJson(const RunRecord& r, const RecordAnalysis& a) {
    std::string all;
    writeJson(r, a, [&all](const std::string& piece) {
        all += piece;
        return true;
    });
    return all;
}

}  // namespace kestrova
