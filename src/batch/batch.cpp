// The order of kestrova-batch's work: refuse what cannot be done, open every output, measure (or
// read a saved run), analyse, write, and say what was found.
#include "batch.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <optional>

#include "cells.h"
#include "memory.h"
#include "record_analysis.h"
#include "record_sink.h"
#include "repeat_command.h"
#include "rounds_goal.h"
#include "run_file.h"
#include "run_loop.h"
#include "run_setup.h"
#include "save_keys.h"
#include "signals.h"
#include "summary.h"
#include "worker.h"

namespace kestrova {

namespace {

// The routine --relative-to names: its index in the record, -1 when none is named, or -2 after
// one line that says it is no routine of the run.
int referenceOf(const Request& request, const RunRecord& record) {
    if (request.relativeTo.empty()) return -1;
    if (const int i = record.routineIndex(request.relativeTo); i >= 0) return i;
    std::string known;
    for (const RecordRoutine& routine : record.routines)
        known += (known.empty() ? "" : ", ") + routine.name;
    printError("--relative-to: \"" + request.relativeTo +
               "\" is no routine of this run; its "
               "routines are " +
               known + ".");
    return -2;
}

// The status a gate ends with: a regression first, then sizes it could not judge, which never
// pass as if they had been judged.
int statusOf(const GateOutcome& gate) {
    if (gate.slower) return statusSlower;
    return gate.unjudged > 0 ? statusUnjudged : statusDone;
}

// --fail-if-slower within a run: the routines slower than the reference by more than it allows,
// each said in one line, and status 3 when there are any; 4 when some size could not be judged.
int gateStatus(const Request& request, const RunRecord& record, const RecordAnalysis& analysis) {
    if (!request.failIfSlower || analysis.reference < 0) return statusDone;
    GateOutcome gate;
    for (const std::string& line :
         relativeChangeLines(record, analysis, *request.failIfSlower, gate))
        std::fprintf(stderr, "%s\n", line.c_str());
    return statusOf(gate);
}

// Writes every output of the record; false when any could not be written.
bool writeOutputs(Outputs& outputs, const RunRecord& record, const RecordAnalysis& analysis,
                  const OutputRequest& request, const ComparisonSet* comparison = nullptr) {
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
    const RunView view{record, analysis, request, repeatCommand(record, request), comparison};
    return outputs.write(view, notice, printError);
}

// The run saved at `path`; false after one line that says why it cannot be read (status 2).
bool readRun(const std::string& path, RunRecord& record) {
    std::string why;
    const RunFileRead read = readSavedRun(path, record, why);
    if (read == RunFileRead::unreadable) printError("cannot read " + path + ": " + why);
    if (read == RunFileRead::notARun)
        printError(path + " is not a run that kestrova-batch wrote: " + why + ".");
    return read == RunFileRead::read;
}

int replot(const Request& request) {
    RunRecord record;
    if (!readRun(request.replot, record) || !windowPlotPossible(request, record))
        return statusUsage;
    const int reference = referenceOf(request, record);
    if (reference == -2) return statusUsage;
    Outputs outputs(request.outputs);
    std::string problem;
    if (!outputs.open(problem)) {
        printError(problem);
        return statusFailed;
    }
    const RecordAnalysis analysis = analyseRecord(record, reference);
    if (!writeOutputs(outputs, record, analysis, request.outputs)) return statusFailed;
    return gateStatus(request, record, analysis);
}

// --compare: the saved runs read, the later ones each against the first, the outputs written,
// the comparison said, and the gate.
int compareSavedRuns(const Request& request) {
    ComparisonSet set;
    for (std::size_t i = 0; i < request.compare.files.size(); ++i) {
        const std::string& path = request.compare.files[i];
        RunRecord record;
        if (!readRun(path, record)) return statusUsage;
        std::string label = request.compare.labels[i];
        if (label.empty()) label = runLabel(record);
        // Two runs of one host on one day still need names of their own.
        for (const std::string& taken : set.labels) {
            if (taken == label) label += " (" + std::to_string(i + 1) + ")";
        }
        set.analyses.push_back(analyseRecord(record));
        set.runs.push_back(std::move(record));
        set.files.push_back(path);
        set.labels.push_back(label);
    }
    for (std::size_t i = 1; i < set.runs.size(); ++i) {
        RunComparison comparison;
        comparison.baseLabel = set.labels[0];
        comparison.nextLabel = set.labels[i];
        std::string refusal;
        if (!compareRuns(set.runs[0], set.runs[i], request.compare.yardstick, comparison,
                         refusal)) {
            printError("cannot compare " + set.files[i] + " with " + set.files[0] + ": " + refusal +
                       ".");
            return statusUsage;
        }
        set.comparisons.push_back(std::move(comparison));
    }
    Outputs outputs(request.outputs);
    std::string problem;
    if (!outputs.open(problem)) {
        printError(problem);
        return statusFailed;
    }
    const bool written = writeOutputs(outputs, set.runs[0], set.analyses[0], request.outputs, &set);
    GateOutcome gate;
    for (const std::string& line : comparisonLines(set, request.failIfSlower, gate))
        std::fprintf(stderr, "%s\n", line.c_str());
    if (!written) return statusFailed;
    return request.failIfSlower ? statusOf(gate) : statusDone;
}

// The run measured by the cells, this process keeping the schedule (the plan's progress goes to
// this process's standard error). False with the line that ends the run when a cell failed.
bool runInCells(Cells& cells, PlanMessage& planned, const std::vector<std::string>& names,
                RunSink& sink, RunEnd& end, std::string& problem) {
    if (!cells.sendPlan(planned, names, problem)) return false;
    RunPlan& plan = planned.plan;
    plan.progress = planned.quiet ? nullptr : stderr;
    plan.progressBar = planned.progressBar;
    Console console(stderr, !planned.quiet);
    try {
        RunLoop loop(plan, console, sink, cells);
        end = loop.run();
    } catch (const CellFailure& failure) {
        problem = failure.problem;
        return false;
    }
    cells.end();
    return true;
}

int measureAndWrite(const Request& request) {
    RunInputs inputs;
    std::vector<double> givenKeys;
    const Status prepared = prepareInputs(request, inputs, givenKeys);
    if (prepared != statusDone) return prepared;

    // The plug-ins are loaded, the keys made and every turn timed in worker processes: code of
    // someone else's never runs where the outputs are. The five are measured in one worker on its
    // own; with plug-ins, each is a cell of its own, and this process hands out the turns.
    const bool celled = !request.run.plugins.empty();
    Worker worker;
    Cells cells;
    cells.onCells = [](const std::vector<pid_t>& pids) { watchCells(pids); };
    cells.onHandOver = [](pid_t pid) { watchWorker(pid); };
    std::string problem;
    std::vector<std::string> pluginNames, pluginLabels;
    int status = statusFailed;
    if (celled) {
        if (!cells.start(request.run.plugins, givenKeys.empty() ? nullptr : &givenKeys, pluginNames,
                         pluginLabels, problem, status)) {
            printError(status == statusUsage ? problem : problem + "; nothing is written.");
            return status;
        }
    } else {
        if (!worker.start(request.run.plugins, givenKeys.empty() ? nullptr : &givenKeys, problem)) {
            printError(problem);
            return statusFailed;
        }
        watchWorker(worker.pid());
        if (!worker.awaitPlugins(pluginNames, pluginLabels, problem, status)) {
            printError(status == statusUsage ? problem : problem + "; nothing is written.");
            return status;
        }
    }
    PlanMessage planned;
    RunPlan& plan = planned.plan;
    RunRecord record;
    if (!preparePlan(request, inputs, pluginNames, pluginLabels, plan, planned.chosen, record))
        return statusUsage;
    identifyPlugins(record, pluginNames, request.run.plugins,
                    celled ? cells.pluginHashes() : worker.pluginHashes());
    // Refused before a key is sorted, as any other choice of routines is: after the run the gate
    // would have nothing to divide by, and would let it pass.
    const int reference = referenceOf(request, record);
    if (reference == -2) return statusUsage;
    plan.reference = reference;

    Outputs outputs(request.outputs);
    OutputFile keysFile;
    if (!outputs.open(problem)) {
        printError(problem);
        return statusFailed;
    }
    if (!request.run.saveKeys.empty() && !keysFile.open(request.run.saveKeys, problem)) {
        printError("cannot write " + request.run.saveKeys + ": " + problem);
        return statusFailed;
    }

    // The machine's facts go into the record; they are said only where the run's own evidence
    // needs them explained (the summary).
    record.machine = readMachine();
    describeThisProgram(record);

    planned.quiet = request.quiet;
    planned.progressBar = isatty(STDERR_FILENO) == 1;
    planned.turnLimit = request.run.turnLimit;
    Console console(stderr, !request.quiet);
    RecordSink sink(record, console);
    std::vector<std::string> names;
    for (const Routine& routine : plan.routines)
        names.push_back(routine.name);
    RunEnd end = RunEnd::completed;
    {
        // From here on a first SIGINT or SIGTERM keeps what was measured: the worker stops after
        // the sort in progress, and what is complete is written.
        const StopScope measuring(true);
        if (celled ? !runInCells(cells, planned, names, sink, end, problem)
                   : !worker.run(planned, names, sink, end, problem)) {
            printError(problem + "; nothing is written.");
            return statusFailed;
        }
        const std::string& notice = celled ? cells.stopNotice() : worker.stopNotice();
        // A sort that never ends does not keep a stop waiting: what had arrived is kept.
        if (!notice.empty()) {
            printError(notice + "; the run keeps what had arrived complete.");
            if (!celled) sink.stopped(worker.completeSoFar());
        }
    }
    watchCells({});
    watchWorker(0);
    record.mallocKeepsFreedMemory =
        celled ? cells.mallocKeptFreedMemory() : worker.mallocKeptFreedMemory();
    record.command = request.command;
    // Without --seed, the seed the run took is what repeats it.
    if (!request.run.seed)
        record.command += " --seed " + std::to_string(record.inputs.seed.value_or(0));
    if (end == RunEnd::wrongResult) {
        printError(sink.wrong() + "; its times mean nothing, and nothing is written.");
        return statusFailed;
    }
    // Nothing complete: nothing to write.
    if (record.sizes.empty() && end != RunEnd::completed)
        return end == RunEnd::interrupted ? stopStatus() : statusFailed;

    settleGoal(record, reference, end != RunEnd::completed || !worker.stopNotice().empty());
    const StopScope writing(true);
    const RecordAnalysis analysis = analyseRecord(record, reference);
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
    return gateStatus(request, record, analysis);
}

}  // namespace

int runBatch(const Request& request) {
    try {
        if (!request.compare.files.empty()) return compareSavedRuns(request);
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
