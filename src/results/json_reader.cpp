// The reader of saved runs: every field checked for its type and range before it is taken.
#include "json_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace kestrova {

namespace {

using Json = nlohmann::json;

// A failed check: the reason names the field.
struct Refusal {
    std::string reason;
};

[[noreturn]] void refuse(const std::string& reason) {
    throw Refusal{reason};
}

const Json& member(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) refuse(where + " has no \"" + key + "\"");
    return object[key];
}

std::string text(const Json& object, const char* key, const std::string& where) {
    const Json& v = member(object, key, where);
    if (!v.is_string()) refuse(where + "'s \"" + key + "\" is not a string");
    return v.get<std::string>();
}

double number(const Json& object, const char* key, const std::string& where) {
    const Json& v = member(object, key, where);
    if (!v.is_number()) refuse(where + "'s \"" + key + "\" is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) refuse(where + "'s \"" + key + "\" is not finite");
    return d;
}

long long integer(const Json& object, const char* key, const std::string& where, long long least,
                  long long most) {
    const Json& v = member(object, key, where);
    if (!v.is_number_integer()) refuse(where + "'s \"" + key + "\" is not a whole number");
    // Unsigned values above LLONG_MAX would wrap: they are out of range anyway.
    if (v.is_number_unsigned() &&
        v.get<unsigned long long>() > static_cast<unsigned long long>(most))
        refuse(where + "'s \"" + key + "\" is out of range");
    const long long i = v.get<long long>();
    if (i < least || i > most) refuse(where + "'s \"" + key + "\" is out of range");
    return i;
}

// The optional fields: absent is fine, present with the wrong type is not.
template <typename Read>
void optional(const Json& object, const char* key, Read read) {
    if (object.contains(key)) read();
}

// Nanoseconds per unit, for each unit Google Benchmark writes.
double unitScale(const std::string& unit, const std::string& where) {
    if (unit == "ns") return 1;
    if (unit == "us") return 1e3;
    if (unit == "ms") return 1e6;
    if (unit == "s") return 1e9;
    refuse(where + "'s time_unit \"" + unit + "\" is none of ns, us, ms and s");
}

void readMachineFacts(const Json& c, MachineInfo& m) {
    const std::string where = "the context";
    optional(c, "date", [&] { m.date = text(c, "date", where); });
    optional(c, "host_name", [&] { m.hostName = text(c, "host_name", where); });
    optional(c, "cpu_model", [&] { m.cpuModel = text(c, "cpu_model", where); });
    optional(c, "os", [&] { m.os = text(c, "os", where); });
    optional(c, "kernel", [&] { m.kernel = text(c, "kernel", where); });
    optional(c, "num_cpus",
             [&] { m.cpus = static_cast<int>(integer(c, "num_cpus", where, 0, INT_MAX)); });
    optional(c, "mhz_per_cpu", [&] { m.mhz = number(c, "mhz_per_cpu", where); });
    optional(c, "load_avg", [&] {
        const Json& load = c["load_avg"];
        if (!load.is_array() || load.size() != 3 ||
            !std::all_of(load.begin(), load.end(), [](const Json& v) { return v.is_number(); }))
            refuse("the context's \"load_avg\" is not three numbers");
        for (int i = 0; i < 3; ++i)
            m.load[i] = load[i].get<double>();
    });
    optional(c, "caches", [&] {
        const Json& caches = c["caches"];
        if (!caches.is_array()) refuse("the context's \"caches\" is not an array");
        for (const Json& cache : caches) {
            const std::string at = "a cache of the context";
            if (!cache.is_object()) refuse(at + " is not an object");
            m.caches.push_back({text(cache, "type", at),
                                static_cast<int>(integer(cache, "level", at, 0, 16)),
                                integer(cache, "size", at, 0, LLONG_MAX),
                                static_cast<int>(integer(cache, "num_sharing", at, 0, INT_MAX))});
        }
    });
}

void readContext(const Json& json, RunRecord& r) {
    const Json& c = member(json, "context", "the file");
    const std::string where = "the context";
    if (!c.is_object()) refuse("its context is not an object");
    readMachineFacts(c, r.machine);
    r.inputs.lower = number(c, "lower", where);
    r.inputs.upper = number(c, "upper", where);
    r.inputs.points = number(c, "points", where);
    r.inputs.iterations = number(c, "iterations", where);
    const std::string order = text(c, "order", where);
    if (!keyOrderFromName(order, r.inputs.order))
        refuse("the context's order \"" + order + "\" is unknown");
    r.inputs.seed = static_cast<std::uint32_t>(integer(c, "seed", where, 0, UINT32_MAX));
    const std::string method = text(c, "method", where);
    if (method != "careful" && method != "single batch")
        refuse("the context's method \"" + method + "\" is unknown");
    r.careful = method == "careful";
    r.batchesAsked = static_cast<int>(integer(c, "batches", where, 1, INT_MAX));
    optional(c, "spacing", [&] {
        const std::string spacing = text(c, "spacing", where);
        if (!spacingFromName(spacing, r.spacing))
            refuse("the context's spacing \"" + spacing + "\" is unknown");
    });
    optional(c, "command", [&] { r.command = text(c, "command", where); });
    optional(c, "kestrova_version", [&] { r.version = text(c, "kestrova_version", where); });
    optional(c, "compiler", [&] { r.compiler = text(c, "compiler", where); });
    optional(c, "library_build_type",
             [&] { r.buildType = text(c, "library_build_type", where); });
    optional(c, "counts", [&] {
        if (!c["counts"].is_boolean()) refuse("the context's \"counts\" is not true or false");
        r.counts = c["counts"].get<bool>();
    });
    optional(c, "reruns", [&] { r.reruns = integer(c, "reruns", where, 0, LLONG_MAX); });
    optional(c, "warm_up_seconds",
             [&] { r.warmUpSeconds = number(c, "warm_up_seconds", where); });
    optional(c, "malloc_keeps_freed_memory", [&] {
        if (!c["malloc_keeps_freed_memory"].is_boolean())
            refuse("the context's \"malloc_keeps_freed_memory\" is not true or false");
        r.mallocKeepsFreedMemory = c["malloc_keeps_freed_memory"].get<bool>();
    });
    r.routines.clear();
    if (c.contains("routines")) {
        const Json& names = c["routines"];
        if (!names.is_array() || names.empty())
            refuse("the context's \"routines\" is not a list of names");
        for (const Json& name : names) {
            if (!name.is_string() || name.get<std::string>().empty())
                refuse("the context's \"routines\" holds something that is not a name");
            const std::string n = name.get<std::string>();
            for (const RecordRoutine& known : r.routines) {
                if (known.name == n) refuse("the context names routine " + n + " twice");
            }
            r.routines.push_back(recordRoutine(n));
        }
        if (c.contains("routine_labels")) {
            const Json& labels = c["routine_labels"];
            if (!labels.is_array() || labels.size() != r.routines.size())
                refuse("the context's \"routine_labels\" is not a label for every routine");
            for (std::size_t i = 0; i < labels.size(); ++i) {
                if (!labels[i].is_string())
                    refuse("the context's \"routine_labels\" holds something that is not text");
                const std::string label = labels[i].get<std::string>();
                if (!routineLabelProblem(label).empty())
                    refuse("the context's label of " + r.routines[i].name + " " +
                           routineLabelProblem(label));
                if (r.routines[i].sortIndex < 0) r.routines[i].label = label;
            }
        }
    } else {
        // 0.2 timed the five, always.
        for (const Routine& routine : builtinRoutines())
            r.routines.push_back(recordRoutine(routine));
    }
}

// Which routine an entry belongs to: by name in this version's files, by sort index in 0.2's.
std::size_t routineOf(const Json& e, const RunRecord& r, const std::string& where) {
    if (e.contains("routine")) {
        const std::string name = text(e, "routine", where);
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            if (r.routines[i].name == name) return i;
        }
        refuse(where + " names routine " + name + ", which the context does not list");
    }
    const long long last = static_cast<long long>(builtinTable().size()) - 1;
    const long long index = integer(e, "sort_index", where, 0, last);
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        if (r.routines[i].sortIndex == index) return i;
    }
    refuse(where + " has a sort_index of a routine the context does not list");
}

void readBenchmarks(const Json& json, RunRecord& r) {
    const Json& entries = member(json, "benchmarks", "the file");
    if (!entries.is_array()) refuse("its \"benchmarks\" is not an array");
    struct Slot {
        int size = -1;
        int repetitions = 0;
        std::vector<bool> seen;
    };
    std::vector<std::vector<Slot>> slots(r.routines.size());
    auto& points = r.points;
    points.assign(r.routines.size(), {});
    long long sizeCount = 0;
    int ordinal = 0;
    for (const Json& e : entries) {
        const std::string where = "benchmark " + std::to_string(++ordinal);
        if (!e.is_object()) refuse(where + " is not an object");
        const std::string runType = text(e, "run_type", where);
        text(e, "name", where);
        const std::size_t i = routineOf(e, r, where);
        // Every size has an entry per routine, so a whole file has fewer sizes than entries: the
        // slots never outgrow the file, whatever index a damaged one names.
        const long long k =
            integer(e, "size_index", where, 0, static_cast<long long>(entries.size()) - 1);
        const int size = static_cast<int>(integer(e, "size", where, 0, INT_MAX));
        const double scale = unitScale(text(e, "time_unit", where), where);
        const double real = number(e, "real_time", where) * scale;
        const double cpu = number(e, "cpu_time", where) * scale;
        const int repetitions = static_cast<int>(integer(e, "repetitions", where, 1, INT_MAX));
        long long count = -1;
        optional(e, "count", [&] { count = integer(e, "count", where, 0, LLONG_MAX); });
        integer(e, "iterations", where, 1, LLONG_MAX);
        if (runType == "aggregate") {
            text(e, "aggregate_name", where);
            continue;  // remade from the batches
        }
        if (runType != "iteration") refuse(where + "'s run_type \"" + runType + "\" is unknown");
        if (real < 0 || cpu < 0) refuse(where + " has a negative time");
        const int b =
            repetitions == 1
                ? 0
                : static_cast<int>(integer(e, "repetition_index", where, 0, repetitions - 1));
        if (k >= sizeCount) {
            sizeCount = k + 1;
            for (std::size_t j = 0; j < slots.size(); ++j) {
                slots[j].resize(static_cast<std::size_t>(sizeCount));
                points[j].resize(static_cast<std::size_t>(sizeCount));
            }
        }
        Slot& slot = slots[i][k];
        PointRecord& p = points[i][k];
        if (slot.size < 0) {
            slot.size = size;
            slot.repetitions = repetitions;
            slot.seen.assign(static_cast<std::size_t>(repetitions), false);
            p.wall.assign(static_cast<std::size_t>(repetitions), 0.0);
            p.cpu.assign(static_cast<std::size_t>(repetitions), 0.0);
        }
        if (slot.size != size || slot.repetitions != repetitions || slot.seen[b])
            refuse(where + " repeats or contradicts another");
        slot.seen[b] = true;
        p.wall[b] = real;
        p.cpu[b] = cpu;
        if (count >= 0) {
            p.count = count;
            r.counts = true;
        }
    }

    r.sizes.clear();
    r.batches = 0;
    for (long long k = 0; k < sizeCount; ++k) {
        int size = -1;
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            const Slot& slot = slots[i][k];
            const std::string at = "size " + std::to_string(k) + " of " + r.routines[i].name;
            if (slot.size < 0)
                refuse("the routines have times for unequal numbers of sizes (" + at +
                       " is missing)");
            if (std::count(slot.seen.begin(), slot.seen.end(), false) > 0)
                refuse(at + " lacks a batch");
            if (size >= 0 && slot.size != size)
                refuse("the routines disagree on size " + std::to_string(k));
            if (r.batches == 0) r.batches = slot.repetitions;
            if (slot.repetitions != r.batches)
                refuse(at + " has another number of batches than the rest");
            size = slot.size;
        }
        // A run samples its sizes in ascending order; the same size twice is possible.
        if (!r.sizes.empty() && size < r.sizes.back())
            refuse("its sizes decrease at size " + std::to_string(k) + " (" + std::to_string(size) +
                   " after " + std::to_string(r.sizes.back()) + ")");
        r.sizes.push_back(size);
    }
}

void readBounds(const Json& json, RunRecord& r) {
    if (!json.contains("record")) return;
    const Json& rec = json["record"];
    if (!rec.is_object()) refuse("its \"record\" is not an object");
    text(rec, "title", "its record");
    r.storedBounds = std::array<double, 3>{number(rec, "max_time", "its record"),
                                           number(rec, "min_time", "its record"),
                                           number(rec, "min_non_zero_time", "its record")};
}

}  // namespace

bool readRecord(const std::string& input, RunRecord& record, std::string& reason) {
    const Json json = Json::parse(input, nullptr, false);
    if (json.is_discarded()) {
        reason = "it is not JSON";
        return false;
    }
    RunRecord r;
    try {
        if (!json.is_object()) refuse("it is not a JSON object");
        readContext(json, r);
        readBenchmarks(json, r);
        readBounds(json, r);
    } catch (const Refusal& refusal) {
        reason = refusal.reason;
        return false;
    }
    record = std::move(r);
    return true;
}

}  // namespace kestrova
