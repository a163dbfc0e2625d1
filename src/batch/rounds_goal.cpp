// A goal's outcome found again from the record, and said in one line.
#include "rounds_goal.h"

#include <cmath>
#include <cstdio>

#include "precision.h"

namespace kestrova {

// The points' wall times are rearranged as [routine][size][batch] for worstResolution. Its routine
// and size indexes are -1 when it found no widest point, and then the names are left empty and the
// size 0.
void settleGoal(RunRecord& record, int reference, bool stoppedEarly) {
    RoundsGoal& goal = record.goal;
    if (!goal.asked()) return;
    std::vector<std::vector<std::vector<double>>> times(record.points.size());
    for (std::size_t i = 0; i < record.points.size(); ++i) {
        for (const PointRecord& p : record.points[i])
            times[i].push_back(p.wall);
    }
    const WorstResolution worst = worstResolution(times, reference);
    goal.reached = worst.percent;
    goal.widestRoutine = worst.routine >= 0 ? record.routines[worst.routine].name : "";
    // The widest size is stored as its key count, not as its index among the sizes.
    goal.widestSize = worst.size >= 0 ? record.sizes[worst.size] : 0;
    goal.reference = reference >= 0 ? record.routines[reference].name : "";
    // A run that stopped early is marked interrupted whatever its precision reached.
    if (stoppedEarly) {
        goal.stopped = "interrupted";
        return;
    }
    // The budget is the worker's clock's: what it decided that is neither of the others.
    const PrecisionGoal asked{goal.percent, 0, record.batchesAsked};
    const RoundsEnd end = roundsEnd(asked, record.batches, 0, worst.percent <= goal.percent);
    goal.stopped = roundsEndWords(end == RoundsEnd::notYet ? RoundsEnd::budgetSpent : end);
}

std::string goalLine(const RunRecord& record) {
    const RoundsGoal& goal = record.goal;
    if (!goal.asked()) return "";
    char reached[200];
    // A non-finite resolution means the rounds were too few to give one.
    if (!std::isfinite(goal.reached)) {
        std::snprintf(reached, sizeof reached, "too few rounds for any resolution");
    } else if (goal.reference.empty()) {
        std::snprintf(reached, sizeof reached, "resolution %.2f %% at the widest (%s at %d keys)",
                      goal.reached, goal.widestRoutine.c_str(), goal.widestSize);
    } else {
        std::snprintf(reached, sizeof reached,
                      "resolution %.2f %% at the widest (%s / %s at %d keys)", goal.reached,
                      goal.widestRoutine.c_str(), goal.reference.c_str(), goal.widestSize);
    }
    // A goal is asked with a precision, a budget, or both. When no precision is set, only the
    // budget is written.
    char asked[120] = "";
    if (goal.percent > 0 && goal.seconds > 0) {
        std::snprintf(asked, sizeof asked, "precision %g %% or %g s", goal.percent, goal.seconds);
    } else if (goal.percent > 0) {
        std::snprintf(asked, sizeof asked, "precision %g %%", goal.percent);
    } else {
        std::snprintf(asked, sizeof asked, "%g s", goal.seconds);
    }
    char line[480];
    std::snprintf(line, sizeof line, "goal (%s): %s; %d round%s in %.1f s, stopped: %s", asked,
                  reached, record.batches, record.batches == 1 ? "" : "s", goal.spentSeconds,
                  goal.stopped.c_str());
    return line;
}

}  // namespace kestrova
