// What a saved run says about itself: the machine, inputs, method, routines and program of its
// context, its calibration turns and the record bounds it stored.
#include <algorithm>
#include <climits>
#include <cmath>

#include "routine_name.h"
#include "saved_run_parts.h"

namespace kestrova::saved {

namespace {

// Every machine fact is optional: an absent key leaves its field of `m` as it was, while a present
// one of the wrong type, or out of range, throws a Refusal and the whole file is refused.
void readMachineFacts(const Json& c, MachineInfo& m) {
    const std::string where = "the context";
    optional(c, "date", [&] { m.date = text(c, "date", where); });
    optional(c, "host_name", [&] { m.hostName = text(c, "host_name", where); });
    optional(c, "cpu_model", [&] { m.cpuModel = text(c, "cpu_model", where); });
    optional(c, "os", [&] { m.os = text(c, "os", where); });
    optional(c, "kernel", [&] { m.kernel = text(c, "kernel", where); });
    // The range 0..INT_MAX keeps the cast to int lossless; the same holds below for "level"
    // (0..16) and "num_sharing".
    optional(c, "num_cpus",
             [&] { m.cpus = static_cast<int>(integer(c, "num_cpus", where, 0, INT_MAX)); });
    optional(c, "mhz_per_cpu", [&] { m.mhz = number(c, "mhz_per_cpu", where); });
    optional(c, "load_avg", [&] {
        const Json& load = c["load_avg"];
        // The whole array is checked before any value is copied, so a list of two numbers or one
        // holding null is refused without touching m.load.
        if (!load.is_array() || load.size() != 3 ||
            !std::all_of(load.begin(), load.end(), [](const Json& v) {
                return v.is_number() && std::isfinite(v.get<double>());
            }))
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
            // The four fields go in the order type, level, size, num_sharing; "size" stays a long
            // long. Each cache is appended to what m.caches already holds.
            m.caches.push_back({text(cache, "type", at),
                                static_cast<int>(integer(cache, "level", at, 0, 16)),
                                integer(cache, "size", at, 0, LLONG_MAX),
                                static_cast<int>(integer(cache, "num_sharing", at, 0, INT_MAX))});
        }
    });
}

// The inputs as a run takes them: a saved run whose inputs no run accepts would be written back
// as a file that is then refused.
void checkInputs(const RunRecord& r) {
    // Runs after the whole context is read, because the spacing and the inputs are needed
    // together. The numbers are already finite, so, for example, a lower and upper of 10 and 10
    // fail this test.
    const RunInputs& in = r.inputs;
    if (in.iterations < 1) refuse("the context's \"iterations\" is below 1, which no run takes");
    if (!(in.upper > in.lower))
        refuse("the context's \"upper\" is not above its \"lower\", which no run takes");
    if (in.points < 1) refuse("the context's \"points\" is below 1, which no run takes");
    // An empty text means the range is accepted. Otherwise its final period is dropped so it fits
    // inside this sentence: "too many points." becomes "...: too many points".
    std::string refusal = rangeRefusal(in.lower, in.upper, in.points, in.iterations);
    if (!refusal.empty()) {
        if (refusal.back() == '.') refusal.pop_back();
        refuse("the context's inputs are none a run takes: " + refusal);
    }
    // For example, a lower of 0.5 with geometric spacing is refused.
    if (r.spacing == Spacing::geometric && in.lower < 1)
        refuse("the context's spacing is geometric, which needs a \"lower\" of at least 1");
}

// The routines the context lists, each a name a routine may have and no two that clash, as a run
// refuses them: a comma, a quote or a line end in a name would break the CSV's header, and
// mergeSort beside MergeSort the columns.
void readRoutines(const Json& c, RunRecord& r) {
    // Cleared first, so the record's routines are only those of this context.
    r.routines.clear();
    if (!c.contains("routines")) {
        // 0.2 timed the five, always.
        for (const Routine& routine : builtinRoutines())
            r.routines.push_back(recordRoutine(routine));
        // Returns before "routine_labels" is read, so such a file keeps no labels.
        return;
    }
    const Json& names = c["routines"];
    // An empty list is refused as well: a run always has at least one routine.
    if (!names.is_array() || names.empty())
        refuse("the context's \"routines\" is not a list of names");
    // Copied once, outside the loop over names.
    const std::vector<Routine> builtins = builtinRoutines();
    std::unordered_map<std::string, std::string> taken;  // routineNameKey: the name that has it
    for (const Json& name : names) {
        if (!name.is_string())
            refuse("the context's \"routines\" holds something that is not a name");
        const std::string n = name.get<std::string>();
        const std::string problem = routineNameProblem(n);
        if (!problem.empty()) {
            refuse("the context's routine name \"" + printableName(n) + "\" " + problem + " (" +
                   routineNameRule + ")");
        }
        const RecordRoutine routine = recordRoutine(n);
        // A negative sortIndex means the name is none of the built-ins. It then must not clash
        // with any of them, so a plug-in can never be mistaken for a built-in.
        if (routine.sortIndex < 0) {
            for (const Routine& builtin : builtins) {
                if (routineNamesClash(n, builtin.name))
                    refuse("the context's routine " + n + " clashes with the built-in " +
                           builtin.name);
            }
        }
        // `taken` maps each name's key to the first name that had it. A second emplace with the
        // same key fails: if the name is identical, it was listed twice; otherwise the two differ
        // only as the message says, for example "foo" and "Foo".
        const auto [at, added] = taken.emplace(routineNameKey(n), n);
        if (!added) {
            if (at->second == n) refuse("the context names routine " + n + " twice");
            refuse("the context's routines " + at->second + " and " + n +
                   " clash (names that differ only in letter case, '_', '-' or '.' are one)");
        }
        r.routines.push_back(routine);
    }
    // A plug-in's own label, where the run kept one.
    if (c.contains("routine_labels")) {
        // The labels run parallel to the routines, by position. Every label is checked, but only a
        // plug-in's is kept; a built-in's passes the checks and is dropped.
        const Json& labels = c["routine_labels"];
        if (!labels.is_array() || labels.size() != r.routines.size())
            refuse("the context's \"routine_labels\" is not a label for every routine");
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (!labels[i].is_string())
                refuse("the context's \"routine_labels\" holds something that is not text");
            const std::string label = labels[i].get<std::string>();
            const std::string problem = routineLabelProblem(label);
            if (!problem.empty())
                refuse("the context's label of " + r.routines[i].name + " " + problem);
            if (r.routines[i].sortIndex < 0) r.routines[i].label = label;
        }
    }
}

}  // namespace

// The order matters. The routines must be read before "threads_left" and "plugin_libraries", which
// find routines by name through routineIndex, and checkInputs runs last, once the spacing is
// known.
void readContext(const Json& json, RunRecord& r) {
    const Json& c = member(json, "context", "the file");
    const std::string where = "the context";
    if (!c.is_object()) refuse("its context is not an object");
    readMachineFacts(c, r.machine);
    r.inputs.lower = number(c, "lower", where);
    r.inputs.upper = number(c, "upper", where);
    r.inputs.points = number(c, "points", where);
    r.inputs.iterations = number(c, "iterations", where);
    // With "given", the keys come from the named file and r.inputs.order keeps its earlier value.
    // Any other name must be one keyOrderFromName knows.
    const std::string order = text(c, "order", where);
    if (order == "given") {
        // --keys: the file's keys, in their own order.
        r.keysFile = text(c, "keys", where);
        if (r.keysFile.empty()) refuse("the context's \"keys\" names no file");
    } else if (!keyOrderFromName(order, r.inputs.order)) {
        refuse("the context's order \"" + order + "\" is unknown");
    }
    // The range 0..UINT32_MAX makes the cast to the 32-bit seed lossless.
    r.inputs.seed = static_cast<std::uint32_t>(integer(c, "seed", where, 0, UINT32_MAX));
    const std::string method = text(c, "method", where);
    if (method != "careful" && method != "single batch")
        refuse("the context's method \"" + method + "\" is unknown");
    // Only the exact text "careful" sets it; "single batch" leaves it false.
    r.careful = method == "careful";
    r.batchesAsked = static_cast<int>(integer(c, "batches", where, 1, maxBatches));
    // Absent, r.spacing keeps the value it had; present, it must name a known spacing.
    optional(c, "spacing", [&] {
        const std::string spacing = text(c, "spacing", where);
        if (!spacingFromName(spacing, r.spacing))
            refuse("the context's spacing \"" + spacing + "\" is unknown");
    });
    optional(c, "command", [&] { r.command = text(c, "command", where); });
    optional(c, "kestrova_version", [&] { r.version = text(c, "kestrova_version", where); });
    optional(c, "compiler", [&] { r.compiler = text(c, "compiler", where); });
    optional(c, "library_build_type", [&] { r.buildType = text(c, "library_build_type", where); });
    optional(c, "counts", [&] {
        // Entries::fill can still set r.counts to true later, when any entry carries a count.
        if (!c["counts"].is_boolean()) refuse("the context's \"counts\" is not true or false");
        r.counts = c["counts"].get<bool>();
    });
    optional(c, "reruns", [&] { r.reruns = integer(c, "reruns", where, 0, LLONG_MAX); });
    optional(c, "warm_up_seconds", [&] {
        r.warmUpSeconds = number(c, "warm_up_seconds", where);
        if (r.warmUpSeconds < 0) refuse("the context's \"warm_up_seconds\" is negative");
    });
    optional(c, "malloc_keeps_freed_memory", [&] {
        if (!c["malloc_keeps_freed_memory"].is_boolean())
            refuse("the context's \"malloc_keeps_freed_memory\" is not true or false");
        r.mallocKeepsFreedMemory = c["malloc_keeps_freed_memory"].get<bool>();
    });
    // Read here because the two blocks below look routines up by name.
    readRoutines(c, r);
    optional(c, "threads_left", [&] {
        const Json& left = c["threads_left"];
        if (!left.is_object()) refuse("the context's \"threads_left\" is not an object");
        for (const auto& item : left.items()) {
            // Each key must be a routine this context lists, and its value a whole number from 0
            // to INT_MAX; integer finds the member again through the key.
            const int i = r.routineIndex(item.key());
            if (i < 0) refuse("the context's \"threads_left\" names no routine of the run");
            r.routines[i].threadsLeft = static_cast<int>(
                integer(left, item.key().c_str(), "the context's \"threads_left\"", 0, INT_MAX));
        }
    });
    optional(c, "plugin_libraries", [&] {
        const std::string whose = "the context's \"plugin_libraries\"";
        const Json& libraries = c["plugin_libraries"];
        if (!libraries.is_object()) refuse(whose + " is not an object");
        for (const auto& item : libraries.items()) {
            const int i = r.routineIndex(item.key());
            // Only a plug-in, a routine with a negative sortIndex, may name a library, and each
            // must give both "path" and "sha256" as strings.
            if (i < 0 || r.routines[i].sortIndex >= 0)
                refuse(whose + " names no plug-in of the run");
            if (!item.value().is_object()) refuse(whose + " holds something that is not an object");
            r.routines[i].path = text(item.value(), "path", whose);
            r.routines[i].sha256 = text(item.value(), "sha256", whose);
        }
    });
    checkInputs(r);
}

// A missing "calibration" is fine. The lists are checked against r.batches, so they agree only
// once r.batches holds the entries' count of batches per size.
void readCalibration(const Json& json, RunRecord& r) {
    if (!json.contains("calibration")) return;
    const std::string where = "its calibration";
    const Json& c = json["calibration"];
    if (!c.is_object()) refuse(where + " is not an object");
    // Every time is scaled to nanoseconds. For example, with "us" the scale is 1e3, so 2.5 becomes
    // 2500.
    const double scale = unitScale(text(c, "time_unit", where), where);
    const auto times = [&](const char* key, std::vector<double>& into) {
        const Json& list = member(c, key, where);
        if (!list.is_array() || list.size() != static_cast<std::size_t>(r.batches))
            refuse(where + "'s \"" + key + "\" is not one time per round");
        for (const Json& v : list) {
            if (!v.is_number()) refuse(where + "'s \"" + key + "\" holds something not a number");
            const double ns = v.get<double>() * scale;
            // The negated comparison refuses 0 and negative times alike.
            if (!(ns > 0) || !std::isfinite(ns)) refuse(where + " holds a time not above 0");
            into.push_back(ns);
        }
    };
    // Both lists are appended to, real_time first. Started empty, each ends with exactly r.batches
    // values.
    times("real_time", r.calibrationWall);
    times("cpu_time", r.calibrationCpu);
    optional(c, "evidence", [&] {
        const Json& list = c["evidence"];
        // One evidence object per calibration time, so its size must match calibrationWall, which
        // was just filled.
        if (!list.is_array() || list.size() != r.calibrationWall.size())
            refuse(where + "'s \"evidence\" is not one object per round");
        for (const Json& e : list) {
            if (!e.is_object()) refuse(where + "'s \"evidence\" holds something not an object");
            r.calibrationEvidence.push_back(evidence(e, where + "'s evidence", scale));
        }
    });
}

void readBounds(const Json& json, RunRecord& r) {
    if (!json.contains("record")) return;
    const Json& rec = json["record"];
    if (!rec.is_object()) refuse("its \"record\" is not an object");
    // The title must be a string but is not kept.
    text(rec, "title", "its record");
    // Stored in the order max_time, min_time, min_non_zero_time.
    r.storedBounds = std::array<double, 3>{number(rec, "max_time", "its record"),
                                           number(rec, "min_time", "its record"),
                                           number(rec, "min_non_zero_time", "its record")};
}

}  // namespace kestrova::saved
