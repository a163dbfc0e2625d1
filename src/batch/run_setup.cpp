// The checks and choices that make a run ready, each of which may refuse it with one line.
#include "run_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "csv.h"
#include "key_file.h"
#include "keys.h"
#include "memory.h"
#include "output_formats.h"
#include "run_memory.h"
#include "sizes.h"
#include "status.h"

namespace kestrova {

namespace {

// The largest key file --keys reads: 2^31 keys of 25 characters would be more than a run can
// hold anyway.
constexpr std::size_t keyFileLimit = std::size_t{1} << 34;

// The user's keys: the sizes are their prefixes, and --upper defaults to all of them.
Status readGivenKeys(const Request& request, std::vector<double>& keys, RunInputs& in) {
    const std::string& path = request.run.keys;
    // The sizes go up to trunc(--upper): the lines after that many keys are not read. A bound
    // beyond an int is refused with the other inputs.
    std::size_t wanted = allKeys;
    const std::optional<double>& upper = request.run.upper;
    if (upper && *upper >= 1 && *upper < 2147483648.0) wanted = static_cast<std::size_t>(*upper);
    bool memoryRanOut = false;
    const std::string refused = readKeyFile(path, keyFileLimit, keys, wanted, &memoryRanOut);
    if (!refused.empty()) {
        printError(refused);
        return memoryRanOut ? statusFailed : statusUsage;
    }
    const double length = static_cast<double>(keys.size());
    in.upper = request.run.upper.value_or(length);
    if (in.upper >= length + 1) {
        printError("--upper " + shortest(in.upper) + " is beyond the " +
                   std::to_string(keys.size()) + " keys of " + path + ".");
        return statusUsage;
    }
    if (!passesGuards(in)) {
        printError("--upper must be above --lower; " + path + " has " +
                   std::to_string(keys.size()) + " keys.");
        return statusUsage;
    }
    if (request.run.careful) {
        std::fprintf(stderr,
                     "--careful with --keys: every repetition sorts a copy of the file's keys, "
                     "since fresh keys need an order to make them.\n");
    }
    return statusDone;
}

}  // namespace

bool chooseRoutines(const std::vector<std::string>& names, const std::vector<Routine>& all,
                    std::vector<Routine>& chosen) {
    chosen.clear();
    if (names.empty()) {
        chosen = all;
        return true;
    }
    std::string known;
    for (const Routine& r : all)
        known += (known.empty() ? "" : ", ") + r.name;
    for (const std::string& name : names) {
        const auto at =
            std::find_if(all.begin(), all.end(), [&](const Routine& r) { return r.name == name; });
        if (at == all.end()) {
            printError("--routines: \"" + name + "\" is no routine; the routines are " + known +
                       ".");
            return false;
        }
        if (std::any_of(chosen.begin(), chosen.end(),
                        [&](const Routine& r) { return r.name == name; })) {
            printError("--routines names " + name + " twice.");
            return false;
        }
        chosen.push_back(*at);
    }
    return true;
}

double planMemoryEstimate(const RunPlan& plan, std::size_t plugins) {
    const RunInputs& in = plan.inputs;
    RunFootprint f;
    f.keyFileKeys = std::trunc(in.upper);
    // Without making the list of sizes: --points may ask for billions.
    f.largestSize = plan.spacing == Spacing::geometric
                        ? static_cast<int>(std::trunc(in.upper))
                        : largestSampledSize(in.lower, in.upper, in.points);
    f.reps = std::trunc(plan.inputs.iterations);
    f.mergeSort = std::any_of(plan.routines.begin(), plan.routines.end(), [](const Routine& r) {
        return r.builtin() != nullptr && r.builtin()->returnsNewArray;
    });
    f.perSizeKeys = orderDependsOnLength(plan.inputs.order);
    f.guardedRoutines =
        static_cast<double>(std::count_if(plan.routines.begin(), plan.routines.end(),
                                          [](const Routine& r) { return r.builtin() == nullptr; }));
    // Each plug-in is measured in a worker of its own, beside the five's: each makes the keys.
    f.keyFiles = 1.0 + static_cast<double>(plugins);
    f.sizes = std::max(0.0, std::trunc(in.points));
    f.points = f.sizes * static_cast<double>(plan.routines.size());
    // Two doubles per batch of every point, and each point's own bookkeeping.
    f.bytesPerPoint =
        (2.0 * sizeof(double) + sizeof(KernelEvidence)) * plan.batches + sizeof(PointRecord);
    return runMemoryEstimate(f);
}

Status prepareInputs(const Request& request, RunInputs& in, std::vector<double>& givenKeys) {
    const RunRequest& run = request.run;
    in.lower = run.lower;
    in.upper = run.upper.value_or(10000);
    in.points = run.points;
    in.iterations = run.iterations;
    in.order = run.order;
    in.seed = run.seed;
    if (!passesGuards(in)) {
        printError("--upper must be above --lower and --iterations at least 1.");
        return statusUsage;
    }
    if (!run.keys.empty()) {
        const Status read = readGivenKeys(request, givenKeys, in);
        if (read != statusDone) return read;
    }
    // The fields as the control window checks them.
    const std::string refusal = rangeRefusal(in.lower, in.upper, in.points, in.iterations);
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return statusUsage;
    }
    return statusDone;
}

bool windowPlotPossible(const Request& request, const RunRecord& record) {
    // The control window's plot shows the five routines and nothing else.
    if (record.hasTheFive()) return true;
    for (const OutputChoice& file : request.outputs.files) {
        if ((file.format->needs & needsTheFive) == 0) continue;
        printError(std::string(file.format->option) +
                   " draws the control window's plot, which needs all five routines; this run "
                   "has " +
                   std::to_string(record.routines.size()) + " of them.");
        return false;
    }
    return true;
}

void identifyPlugins(RunRecord& record, const std::vector<std::string>& pluginNames,
                     const std::vector<PluginChoice>& choices,
                     const std::vector<std::string>& hashes) {
    for (RecordRoutine& routine : record.routines) {
        for (std::size_t i = 0; i < pluginNames.size(); ++i) {
            if (routine.sortIndex >= 0 || routine.name != pluginNames[i]) continue;
            if (i < choices.size()) routine.path = choices[i].path;
            if (i < hashes.size()) routine.sha256 = hashes[i];
        }
    }
}

bool preparePlan(const Request& request, const RunInputs& in,
                 const std::vector<std::string>& pluginNames,
                 const std::vector<std::string>& pluginLabels, RunPlan& plan,
                 std::vector<int>& chosen, RunRecord& record) {
    const RunRequest& run = request.run;
    plan.inputs = in;
    plan.spacing = run.spacing;
    plan.method = run.careful ? Method::shuffledRounds : Method::sizeBySize;
    plan.batches = run.careful ? run.batches : 1;
    plan.goal.percent = run.precision;
    plan.goal.seconds = run.timeBudget;
    plan.counts = run.counts;
    plan.calibrate = run.careful;
    // Every turn says why it lost time, from the kernel's accounts of the measuring thread.
    plan.kernelEvidence = true;

    // The plug-ins join the five under the names the worker found; their code stays there.
    std::vector<Routine> all = builtinRoutines();
    for (std::size_t i = 0; i < pluginNames.size(); ++i)
        all.push_back(pluginRoutine(pluginNames[i], nullptr, pluginLabels[i]));
    if (!chooseRoutines(run.routines, all, plan.routines)) return false;
    chosen.clear();
    for (const Routine& routine : plan.routines) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].name == routine.name) chosen.push_back(static_cast<int>(i));
        }
    }

    record.inputs = in;
    record.spacing = plan.spacing;
    record.careful = run.careful;
    record.batchesAsked = plan.batches;
    record.goal.percent = run.precision;
    record.goal.seconds = run.timeBudget;
    record.counts = plan.counts;
    record.keysFile = run.keys == "-" ? "standard input" : run.keys;
    for (const Routine& routine : plan.routines)
        record.routines.push_back(recordRoutine(routine));
    if (!windowPlotPossible(request, record)) return false;

    // The memory this run needs.
    const double needed = planMemoryEstimate(plan, pluginNames.size());
    const double available = availableMemory();
    if (needed > available) {
        std::fprintf(stderr,
                     "This run needs about %.0f MiB of memory, but only %.0f MiB are available.\n",
                     std::ceil(needed / 1048576.0), std::floor(available / 1048576.0));
        return false;
    }
    return true;
}

}  // namespace kestrova
