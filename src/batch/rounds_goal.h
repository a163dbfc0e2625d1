// How far a careful run with a goal (--precision, --time-budget) got: the widest resolution its
// rounds reached, where, and why they stopped, as its files and summary keep it.
#pragma once

#include <string>
#include <vector>

#include "record.h"

namespace kestrova {

// Fills record.goal's outcome from the record's times: the resolution of every routine's ratio
// to `reference` (>= 0), or of every point's own time, and why the rounds stopped. The worker
// stopped on the same times by the same rule, so the reason is found again here: the precision
// reached, the most rounds run, otherwise the budget; `stoppedEarly` (an interruption, memory)
// overrides them. Nothing without a goal.
void settleGoal(RunRecord& record, int reference, bool stoppedEarly);

// The summary's line for a run with a goal; empty without one.
std::string goalLine(const RunRecord& record);

}  // namespace kestrova
