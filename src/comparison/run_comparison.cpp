// Two runs matched routine by routine and size by size, divided by their yardstick, and tested.
#include "run_comparison.h"

#include <algorithm>
#include <map>
#include <set>

#include "statistics.h"

namespace kestrova {

namespace {

std::string ordersOf(const RunRecord& r) {
    return r.keysFile.empty() ? keyOrderName(r.inputs.order) : "the keys of " + r.keysFile;
}

// The first size index of each size value.
std::map<int, int> sizeIndex(const RunRecord& r) {
    std::map<int, int> at;
    for (std::size_t k = 0; k < r.sizes.size(); ++k)
        at.emplace(r.sizes[k], static_cast<int>(k));
    return at;
}

// A calibration turn judged as a batch is: by its kernel evidence where the run kept it.
TurnLoss calibrationLoss(const RunRecord& r, std::size_t b) {
    return batchLoss(r.calibrationWall, r.calibrationCpu, r.calibrationEvidence, b);
}

// Batches of routine i at size index k divided, round by round, by the yardstick's: the
// calibration turn of that round, or routine y's batch at the same size and round. Where other
// work disturbed either of the two, the round divides their on-processor times instead, which
// waiting for the processor does not lengthen; `onProcessor` counts those rounds.
std::vector<double> dividedBatches(const RunRecord& r, int i, int k, const std::string& yardstick,
                                   int y, int& onProcessor) {
    const PointRecord& p = r.points[i][k];
    if (yardstick == "none") return p.wall;
    const bool calibration = yardstick == "calibration";
    const std::size_t rounds = calibration ? r.calibrationWall.size() : r.points[y][k].wall.size();
    std::vector<double> divided;
    for (std::size_t b = 0; b < p.wall.size() && b < rounds; ++b) {
        const TurnLoss mine = batchLoss(p, b);
        const TurnLoss by = calibration ? calibrationLoss(r, b) : batchLoss(r.points[y][k], b);
        const double byWall = calibration ? r.calibrationWall[b] : r.points[y][k].wall[b];
        // A routine that waits of its own accord is its wall time: its time on the processor is
        // a sliver of it. Only a yardstick disturbed by other work gives up its wall time then.
        // Without the kernel's evidence the clocks cannot tell waiting from being preempted,
        // and the wall times stand, as they always did.
        const bool waits = mostlyAsleep(mine, p.wall[b]);
        const bool byDisturbed = by.fromKernel && by.disturbed() && by.onProcessorNs > 0;
        double ratio = byWall > 0 ? p.wall[b] / byWall : 0;
        if (waits) {
            if (byDisturbed) ratio = p.wall[b] / by.onProcessorNs;
        } else if (mine.fromKernel && (mine.disturbed() || byDisturbed) && by.onProcessorNs > 0) {
            ratio = mine.onProcessorNs / by.onProcessorNs;
            ++onProcessor;
        }
        // A ratio that is no ratio (a time of 0 somewhere) stays in, to be left out and counted
        // where the sizes are tested.
        divided.push_back(ratio);
    }
    return divided;
}

void addCautions(const RunRecord& base, const RunRecord& next, RunComparison& c) {
    const auto both = [&](const std::string& what, const std::string& a, const std::string& b) {
        if (a != b)
            c.cautions.push_back(what + " differ: " + (a.empty() ? "not recorded" : a) + " in " +
                                 c.baseLabel + ", " + (b.empty() ? "not recorded" : b) + " in " +
                                 c.nextLabel);
    };
    both("the processors", base.machine.cpuModel, next.machine.cpuModel);
    both("the frequency governors", governorList(base.machine), governorList(next.machine));
    both("the program's versions", base.version, next.version);
    for (const RunRecord* r : {&base, &next}) {
        const std::string& label = r == &base ? c.baseLabel : c.nextLabel;
        if (!r->careful || r->batches < minVerdictBatches) {
            c.cautions.push_back(label + " has " + std::to_string(r->batches) + " batch" +
                                 (r->batches == 1 ? "" : "es") +
                                 " per point: no test is possible there, and none is guessed");
        }
        if (c.yardstick == "calibration") {
            int disturbed = 0;
            for (std::size_t b = 0; b < r->calibrationWall.size(); ++b)
                disturbed += calibrationLoss(*r, b).disturbed() ? 1 : 0;
            if (disturbed > 0) {
                c.cautions.push_back(
                    "other work disturbed the calibration turn of " + std::to_string(disturbed) +
                    " of the " + std::to_string(r->calibrationWall.size()) + " rounds of " + label +
                    ": those rounds divide on-processor times, not wall times");
            }
        }
        const long long turns = r->turns();
        if (turns > 0 && 10 * r->reruns > turns) {
            // Reruns beside the turns, not a part of them: a turn may run again 3 times.
            c.cautions.push_back(label + " needed " + std::to_string(r->reruns) +
                                 " reruns over its " + std::to_string(turns) +
                                 " turns: other work disturbed it throughout");
        }
    }
}

}  // namespace

std::string runLabel(const RunRecord& r) {
    std::string label = r.machine.hostName.empty() ? "a run" : r.machine.hostName;
    if (r.machine.date.size() >= 10) label += " " + r.machine.date.substr(0, 10);
    return label;
}

bool compareRuns(const RunRecord& base, const RunRecord& next, const std::string& yardstick,
                 RunComparison& c, std::string& refusal) {
    if (ordersOf(base) != ordersOf(next)) {
        refusal = "the runs sorted other keys (" + ordersOf(base) + " in " + c.baseLabel + ", " +
                  ordersOf(next) + " in " + c.nextLabel + "): their times are no comparison";
        return false;
    }
    c.yardstick = yardstick;
    int yBase = -1, yNext = -1;
    if (yardstick == "calibration") {
        const bool calibrated =
            base.calibrationWall.size() == static_cast<std::size_t>(base.batches) &&
            next.calibrationWall.size() == static_cast<std::size_t>(next.batches) &&
            !base.calibrationWall.empty() && !next.calibrationWall.empty();
        if (!calibrated) {
            c.yardstick = "none";
            c.noVerdict =
                "a run without calibration turns (a careful run of this version has them): "
                "with no yardstick, a machine faster or slower as a whole would read as a "
                "change, so no verdict is given";
            c.cautions.push_back(c.noVerdict);
        }
    } else if (yardstick != "none") {
        yBase = base.routineIndex(yardstick);
        yNext = next.routineIndex(yardstick);
        if (yBase < 0 || yNext < 0) {
            refusal = "--yardstick " + yardstick + " is not a routine of both runs";
            return false;
        }
    } else {
        c.noVerdict =
            "--yardstick none: the times are compared as they are, and no verdict "
            "is given, since a machine's speed shifts from run to run";
        c.cautions.push_back(c.noVerdict);
    }
    const std::map<int, int> nextAt = sizeIndex(next);
    std::set<std::string> shared;
    for (std::size_t i = 0; i < base.routines.size(); ++i) {
        const std::string& name = base.routines[i].name;
        const int j = next.routineIndex(name);
        if (j < 0) {
            c.leftOut.push_back(name + " is only in " + c.baseLabel);
            continue;
        }
        shared.insert(name);
        RoutineComparison rc;
        rc.routine = name;
        rc.label = base.routines[i].label;
        std::vector<std::vector<double>> a, b;
        std::vector<bool> onProcessorAt;
        std::set<int> seen;
        for (std::size_t k = 0; k < base.sizes.size(); ++k) {
            const int size = base.sizes[k];
            const auto there = nextAt.find(size);
            if (there == nextAt.end() || !seen.insert(size).second) continue;
            rc.sizes.push_back(size);
            rc.base.push_back(base.recorded(static_cast<int>(i), static_cast<int>(k)));
            rc.next.push_back(next.recorded(j, there->second));
            int onProcessor = 0;
            a.push_back(dividedBatches(base, static_cast<int>(i), static_cast<int>(k), c.yardstick,
                                       yBase, onProcessor));
            b.push_back(dividedBatches(next, j, there->second, c.yardstick, yNext, onProcessor));
            onProcessorAt.push_back(onProcessor > 0);
        }
        if (rc.sizes.empty()) continue;
        rc.verdicts = verdictsAcrossSizes(a, b);
        for (std::size_t k = 0; k < rc.verdicts.size(); ++k)
            rc.verdicts[k].onProcessor = onProcessorAt[k];
        // With no yardstick, or against itself, the ratio stands and no verdict is given.
        if (c.yardstick == "none" || name == c.yardstick) {
            for (SizeVerdict& v : rc.verdicts)
                v.verdict = Verdict::untested;
        }
        c.routines.push_back(std::move(rc));
    }
    for (const RecordRoutine& routine : next.routines) {
        if (shared.count(routine.name) == 0)
            c.leftOut.push_back(routine.name + " is only in " + c.nextLabel);
    }
    if (c.routines.empty()) {
        refusal = shared.empty() ? "the runs timed no routine in common"
                                 : "the runs measured no size in common";
        return false;
    }
    std::vector<int> onlyBase, onlyNext;
    const std::map<int, int> baseAt = sizeIndex(base);
    for (const auto& [size, k] : baseAt) {
        if (nextAt.count(size) == 0) onlyBase.push_back(size);
    }
    for (const auto& [size, k] : nextAt) {
        if (baseAt.count(size) == 0) onlyNext.push_back(size);
    }
    if (!onlyBase.empty())
        c.leftOut.push_back(std::to_string(onlyBase.size()) + " size" +
                            (onlyBase.size() == 1 ? " is" : "s are") + " only in " + c.baseLabel);
    if (!onlyNext.empty())
        c.leftOut.push_back(std::to_string(onlyNext.size()) + " size" +
                            (onlyNext.size() == 1 ? " is" : "s are") + " only in " + c.nextLabel);
    addCautions(base, next, c);
    return true;
}

std::vector<RoutineChange> changesBeyond(const ComparisonSet& set, double percent, bool slower) {
    std::vector<RoutineChange> changes;
    for (std::size_t c = 0; c < set.comparisons.size(); ++c) {
        for (const RoutineComparison& rc : set.comparisons[c].routines) {
            for (std::size_t k = 0; k < rc.sizes.size(); ++k) {
                const SizeVerdict& v = rc.verdicts[k];
                if (changedBeyond(v, percent, slower))
                    changes.push_back({set.labels[c + 1], rc.routine, rc.label, rc.sizes[k], v});
            }
        }
    }
    return changes;
}

}  // namespace kestrova
