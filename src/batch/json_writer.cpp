/*
 * Turns a BatchReport into one JSON document. It holds a context object of machine and run
 * settings and a benchmarks array. That array has one iteration entry per batch of each routine
 * and size, plus median, min and max aggregates when there were several batches. The document also
 * carries the record's title and bounds, the growth fits per routine and, for careful runs, the
 * overlaps. The entries' size_index, sort_index, run_type, repetitions and aggregate_name are the
 * fields recordFromJson reads to rebuild the record.
 */
#include "json_writer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "SortGraph.h"

using Json = nlohmann::ordered_json;
using kestrova::routineCount;
using kestrova::routineNames;

namespace {

// Any order other than random and ordered is written as reversed.
const char* orderName(kestrova::KeyOrder order) {
    switch (order) {
        case kestrova::KeyOrder::random:
            return "random";
        case kestrova::KeyOrder::ordered:
            return "ordered";
        default:
            return "reversed";
    }
}

Json fitJson(const GrowthFit& fit) {
    Json j;
    j["points"] = fit.points;
    // An invalid fit is written with only its point count.
    if (!fit.valid) return j;
    j["best"] = fit.best;
    j["coefficient"] = fit.coefficient;
    j["rms"] = fit.rms;
    j["exponent"] = fit.exponent;
    j["exponent_stderr"] = fit.exponentError;
    return j;
}

Json contextJson(const BatchReport& r) {
    const MachineInfo& m = r.machine;
    Json c;
    c["date"] = m.date;
    c["host_name"] = m.hostName;
    c["executable"] = "kestrova-batch";
    c["num_cpus"] = m.cpus;
    // The frequency is rounded to a whole number of MHz.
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
    c["library_build_type"] = KESTROVA_BUILD_TYPE;
    c["kestrova_version"] = KESTROVA_VERSION;
#if defined(__clang__)
    c["compiler"] = "clang " __clang_version__;
#elif defined(__GNUC__)
    c["compiler"] = "GCC " __VERSION__;
#endif
    c["lower"] = r.inputs.lower;
    c["upper"] = r.inputs.upper;
    c["points"] = r.inputs.points;
    c["iterations"] = r.inputs.iterations;
    c["order"] = orderName(r.inputs.order);
    // A run without a seed is written with seed 0.
    c["seed"] = r.inputs.seed.value_or(0);
    c["method"] = r.method.careful ? "careful" : "single batch";
    c["batches"] = r.method.batches;
    c["timer"] = "steady_clock per batch; cpu_time from " +
                 std::string(r.method.careful ? "the thread's" : "the process's") + " CPU clock";
    c["malloc_keeps_freed_memory"] = r.mallocKeepsFreedMemory;
    return c;
}

// sort_index repeats the family index, which is the routine's index, so the reader can file the
// entry by routine.
Json entry(const std::string& name, const std::string& runName, int family, int instance,
           int sizeIndex, int size) {
    Json e;
    e["name"] = name;
    e["family_index"] = family;
    e["per_family_instance_index"] = instance;
    e["run_name"] = runName;
    e["size_index"] = sizeIndex;
    e["sort_index"] = family;
    e["size"] = size;
    return e;
}

}  // namespace

std::string toJson(const BatchReport& r) {
    // Needs a non-null record and a sizes entry for each of its key sizes.
    const SortGraph& sg = *r.record;
    Json benchmarks = Json::array();
    for (std::size_t k = 0; k < sg.keySizes.size(); ++k) {
        const kestrova::SizeMeasurement& m = (*r.sizes)[k];
        const int size = static_cast<int>(sg.keySizes[k]);
        for (int i = 0; i < routineCount; ++i) {
            const std::string runName = std::string(routineNames[i]) + "/" + std::to_string(size);
            const int batches = static_cast<int>(m.batchWall[i].size());
            for (int b = 0; b < batches; ++b) {
                Json e = entry(runName, runName, i, static_cast<int>(k), static_cast<int>(k), size);
                e["run_type"] = "iteration";
                // With one batch, repetitions is 1, which the reader takes as the mark of the lone
                // recorded time.
                e["repetitions"] = batches;
                e["repetition_index"] = b;
                e["threads"] = 1;
                e["iterations"] = static_cast<long long>(r.inputs.iterations);
                // Without batches this is the record's own time, bit for bit.
                e["real_time"] = batches == 1 ? timesOf(sg, i)[k] : m.batchWall[i][b];
                e["cpu_time"] = m.batchCpu[i][b];
                e["time_unit"] = "s";
                if (r.method.counts) e["count"] = m.counts[i];
                benchmarks.push_back(e);
            }
            // A single batch gets no aggregates, so the reader falls back to its iteration entry.
            if (batches == 1) continue;
            // batches is above 1 here, so the CPU list is not empty and both iterators point at
            // values.
            const auto cpu = std::minmax_element(m.batchCpu[i].begin(), m.batchCpu[i].end());
            // The median's wall time is the record's own, so reading the file back reproduces the
            // record's times.
            const struct {
                const char* name;
                double real, cpu;
            } aggregates[] = {{"median", timesOf(sg, i)[k], m.cpu[i]},
                              {"min", m.minWall[i], *cpu.first},
                              {"max", m.maxWall[i], *cpu.second}};
            for (const auto& a : aggregates) {
                Json e = entry(runName + "_" + a.name, runName, i, static_cast<int>(k),
                               static_cast<int>(k), size);
                e["run_type"] = "aggregate";
                e["repetitions"] = batches;
                e["threads"] = 1;
                e["aggregate_name"] = a.name;
                e["aggregate_unit"] = "time";
                // For an aggregate, iterations holds the number of batches it summarises.
                e["iterations"] = batches;
                e["real_time"] = a.real;
                e["cpu_time"] = a.cpu;
                e["time_unit"] = "s";
                if (r.method.counts) e["count"] = m.counts[i];
                benchmarks.push_back(e);
            }
        }
    }

    Json growth;
    for (int i = 0; i < routineCount; ++i) {
        Json g;
        g["time"] = fitJson(r.timeFits[i]);
        // Count fits appear only when the run counted operations, matching the count fields of the
        // entries.
        if (r.method.counts) g["count"] = fitJson(r.countFits[i]);
        growth[routineNames[i]] = g;
    }
    Json json;
    json["context"] = contextJson(r);
    json["benchmarks"] = benchmarks;
    // A null title is written as an empty string.
    json["record"] = {{"title", sg.title != nullptr ? sg.title : ""},
                      {"max_time", sg.maxTime},
                      {"min_time", sg.minTime},
                      {"min_non_zero_time", sg.minNonZeroTime}};
    json["growth"] = growth;
    if (r.method.careful) {
        Json overlaps = Json::array();
        for (const auto& o : r.overlaps) {
            overlaps.push_back({{"routines", {routineNames[o.first], routineNames[o.second]}},
                                {"sizes", o.sizes}});
        }
        json["overlaps"] = overlaps;
    }
    // Indented by two spaces and ended by a newline.
    return json.dump(2) + "\n";
}
