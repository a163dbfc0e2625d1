// The order of kestrova-batch's work: refuse what cannot be done, open every output, measure (or
// read a saved run), analyse, write, and say what was found.
#include "batch.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <optional>

#include "memory.h"
#include "record_analysis.h"
#include "record_sink.h"
#include "repeat_command.h"
#include "run_file.h"
#include "run_loop.h"
#include "run_setup.h"
#include "save_keys.h"
#include "signals.h"
#include "summary.h"

namespace kestrova {

namespace {

// Writes every output of the record; false when any could not be written.
bool writeOutputs(Outputs& outputs, const RunRecord& record, const RecordAnalysis& analysis,
                  const OutputRequest& request) {
    // A pipe whose reader does not read makes a commit wait: the first SIGINT or SIGTERM ends
    // that wait (and the program) instead of asking for a stop that nothing would notice.
    std::optional<StopScope> waiting;
    const WaitNotice notice = [&](bool wait) {
        if (wait) {
            waiting.emplace(false);
        } else {
            waiting.reset();
        }
    };
    const RunView view{record, analysis, request, repeatCommand(record, request)};
    return outputs.write(view, notice, printError);
}

int replot(const Request& request) {
    RunRecord record;
    std::string why;
    const RunFileRead read = readSavedRun(request.replot, record, why);
    if (read == RunFileRead::unreadable) {
        printError("cannot read " + request.replot + ": " + why);
        return statusUsage;
    }
    if (read == RunFileRead::notARun) {
        printError(request.replot + " is not a run that kestrova-batch wrote: " + why + ".");
        return statusUsage;
    }
    if (request.outputs.png && !record.hasTheFive()) {
        printError(
            "--png draws the control window's plot, which needs all five routines; this run "
            "has " +
            std::to_string(record.routines.size()) + " of them.");
        return statusUsage;
    }
    Outputs outputs(request.outputs);
    std::string problem;
    if (!outputs.open(problem)) {
        printError(problem);
        return statusFailed;
    }
    const RecordAnalysis analysis = analyseRecord(record);
    return writeOutputs(outputs, record, analysis, request.outputs) ? statusDone : statusFailed;
}

int measureAndWrite(const Request& request) {
    RunPlan plan;
    RunRecord record;
    Plugins plugins;
    std::vector<double> givenKeys;
    if (!prepareRun(request, plugins, givenKeys, plan, record)) return statusUsage;

    Outputs outputs(request.outputs);
    OutputFile keysFile;
    std::string problem;
    if (!outputs.open(problem)) {
        printError(problem);
        return statusFailed;
    }
    if (!request.run.saveKeys.empty() && !keysFile.open(request.run.saveKeys, problem)) {
        printError("cannot write " + request.run.saveKeys + ": " + problem);
        return statusFailed;
    }

    record.machine = readMachine();
    for (const std::string& warning : noiseWarnings(record.machine))
        std::fprintf(stderr, "%s\n", warning.c_str());
    if (record.careful) {
        // Freed blocks stay with the allocator instead of going back to the system, so a
        // routine's copies and merge sort's halves reuse pages that are already mapped: no page
        // faults left over from an earlier turn inside a timed interval.
        record.mallocKeepsFreedMemory =
            mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, -1) == 1;
    }

    Console console(stderr, !request.quiet);
    plan.progress = request.quiet ? nullptr : stderr;
    plan.progressBar = isatty(STDERR_FILENO) == 1;
    RecordSink sink(record, console);
    RunEnd end;
    {
        // From here on a first SIGINT or SIGTERM keeps what was measured: the run stops after
        // the sort in progress, and what is complete is written.
        const StopScope measuring(true);
        RunLoop loop(plan, console, sink);
        end = loop.run();
        record.inputs.seed = loop.seed();
    }
    record.command = request.command;
    // Without --seed, the seed the run took is what repeats it.
    if (!request.run.seed) record.command += " --seed " + std::to_string(*record.inputs.seed);
    if (end == RunEnd::wrongResult) {
        printError(sink.wrong() + "; its times mean nothing, and nothing is written.");
        return statusFailed;
    }
    // Nothing complete: nothing to write.
    if (record.sizes.empty() && end != RunEnd::completed)
        return end == RunEnd::interrupted ? stopStatus() : statusFailed;

    const StopScope writing(true);
    const RecordAnalysis analysis = analyseRecord(record);
    bool written = writeOutputs(outputs, record, analysis, request.outputs);
    if (keysFile.isOpen()) {
        const std::optional<StopScope> waiting =
            keysFile.inPlace() ? std::optional<StopScope>(std::in_place, false) : std::nullopt;
        if (!saveKeys(keysFile, record, givenKeys)) written = false;
    }
    for (const std::string& line : summaryLines(record, analysis))
        std::fprintf(stderr, "%s\n", line.c_str());

    // Also when the signal came after the last sort, while the files were written.
    if (stopStatus() != 0) return stopStatus();
    if (end == RunEnd::outOfMemory || !written) return statusFailed;
    return statusDone;
}

}  // namespace

int runBatch(const Request& request) {
    try {
        return request.replot.empty() ? measureAndWrite(request) : replot(request);
    } catch (const std::bad_alloc&) {
        // Reading a key file or a saved run, or the analysis, needed more than the machine has.
        // The outputs were closed on the way here: each temporary file is gone, and a file
        // already written stays whole. The message allocates nothing.
        printFixedError("out of memory; every file not yet complete is removed.");
        return statusFailed;
    }
}

}  // namespace kestrova
