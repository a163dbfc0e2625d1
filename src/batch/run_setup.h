// A run made ready from a request, in two steps around the start of the worker process: first
// the inputs as the control window checks them and the user's keys (the worker takes them with
// it), then, once the worker has loaded the plug-ins, the routines (the choice of --routines),
// the plan and the memory it will need. Everything that can refuse a run does so here, before
// any output is opened.
#pragma once

#include <string>
#include <vector>

#include "record.h"
#include "request.h"
#include "run_loop.h"
#include "status.h"

namespace kestrova {

// The inputs of the run, and the user's keys when --keys names them. statusDone, or the status
// after one line on stderr that says why not: statusUsage for a refused input, statusFailed when
// the keys given leave no memory for more of them.
Status prepareInputs(const Request& request, RunInputs& inputs, std::vector<double>& givenKeys);

// False after one line on stderr (status 2) when --png asks for the control window's plot of a
// record without all five routines.
bool windowPlotPossible(const Request& request, const RunRecord& record);

// The plan (its routines named only: the plug-ins live in the worker) and the record's inputs,
// method and routines. `pluginNames` and their labels in load order; `chosen` gets each routine's
// index among the five and then the plug-ins. False after one line on stderr (status 2).
// Each plug-in among the record's routines with its library: the path --routine gave and the
// SHA-256 of the file the worker loaded. `pluginNames`, `choices` and `hashes` in load order.
void identifyPlugins(RunRecord& record, const std::vector<std::string>& pluginNames,
                     const std::vector<PluginChoice>& choices,
                     const std::vector<std::string>& hashes);

bool preparePlan(const Request& request, const RunInputs& inputs,
                 const std::vector<std::string>& pluginNames,
                 const std::vector<std::string>& pluginLabels, RunPlan& plan,
                 std::vector<int>& chosen, RunRecord& record);

// The routines --routines names, from `all` in the order named, or all of them; false after
// one line that says why not.
bool chooseRoutines(const std::vector<std::string>& names, const std::vector<Routine>& all,
                    std::vector<Routine>& chosen);

// Bytes the plan holds at its peak: the key file (in each worker that makes one: the five's, and
// one for each of `plugins` loaded), one turn's copies, merge sort's results when it runs, a
// size's own keys for the orders made per size, and what the record keeps.
double planMemoryEstimate(const RunPlan& plan, std::size_t plugins = 0);

}  // namespace kestrova
