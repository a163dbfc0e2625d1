// A run made ready from a request: its routines (plug-ins loaded and the choice of --routines
// made), the user's keys, the inputs checked as the control window checks them, and the memory it
// will need. Everything that can refuse a run does so here, before anything is opened.
#pragma once

#include <vector>

#include "plugins.h"
#include "record.h"
#include "request.h"
#include "run_loop.h"

namespace kestrova {

// Fills `plan` and the record's inputs, method and routines. False after one line on stderr that
// says why the run is refused (status 2). `plugins` and `givenKeys` must outlive the run.
bool prepareRun(const Request& request, Plugins& plugins, std::vector<double>& givenKeys,
                RunPlan& plan, RunRecord& record);

// The routines --routines names, from `all` in the order named, or all of them; false after
// one line that says why not.
bool chooseRoutines(const std::vector<std::string>& names, const std::vector<Routine>& all,
                    std::vector<Routine>& chosen);

// Bytes the plan holds at its peak: the key file, one turn's copies, merge sort's results when
// it runs, a size's own keys for the orders made per size, and what the record keeps.
double planMemoryEstimate(const RunPlan& plan);

}  // namespace kestrova
