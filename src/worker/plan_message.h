// A run plan as the message kestrova-batch sends its worker, and back: everything of the plan but
// the routines themselves, which the worker holds (it loaded the plug-ins), named by their place
// among the five and the plug-ins in load order.
#pragma once

#include <string>
#include <vector>

#include "protocol.h"
#include "run_loop.h"

namespace kestrova {

struct PlanMessage {
    RunPlan plan;             // routines, gaps, givenKeys and progress are not sent
    std::vector<int> chosen;  // each routine of the run: its index among the five, then plug-ins
    bool quiet = false;
    bool progressBar = false;
    // --turn-limit in seconds (0: none). kestrova-batch times the worker's silences by its own
    // clock, so with a limit the worker sends every turn as it ends instead of holding them.
    double turnLimit = 0;
    // The worker is one of several cells: it sorts only what kestrova-batch asks, one command
    // at a time, instead of running the plan on its own.
    bool cell = false;
};

std::string encodePlan(const PlanMessage& message);
// False when the message is not a plan of this version.
bool decodePlan(MessageReader& reader, PlanMessage& message);

}  // namespace kestrova
