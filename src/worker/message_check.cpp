// The rules a worker's messages keep: their order, and every index, count, time and name within
// the plan.
#include "message_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "preemption.h"
#include "routine.h"
#include "routine_name.h"
#include "sizes.h"

namespace kestrova {

namespace {

// More threads than the kernel can ever give one process (PID_MAX_LIMIT): no count of threads a
// routine left or found is larger.
constexpr long long mostThreads = 1 << 22;
// Longer than any line the run loop writes about a wrong result (a 256-byte buffer).
constexpr std::size_t longestWrongLine = 1024;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Empty when `ns` can be a duration; else what it is, quoted by the caller.
bool isDuration(double ns) {
    // Accepts any finite value of zero or more; NaN, infinities and negatives are refused, so one
    // test covers both a corrupt and an impossible time.
    return std::isfinite(ns) && ns >= 0;
}

// The kernel's account of a turn as probe.cpp makes it: the run-queue wait unknown (NaN) or a
// duration, the other times durations, the switches counted or -1, the threads counted.
bool isEvidence(const KernelEvidence& e) {
    // The run-queue wait alone may be NaN; `threadsLeft` may be negative, so it is bounded on both
    // sides by mostThreads, while `otherThreads` must be zero or more.
    return (std::isnan(e.runQueueNs) || isDuration(e.runQueueNs)) && isDuration(e.otherThreadsNs) &&
           isDuration(e.stealNs) && e.voluntarySwitches >= -1 && e.involuntarySwitches >= -1 &&
           e.otherThreads >= 0 && e.otherThreads <= mostThreads && e.threadsLeft >= -mostThreads &&
           e.threadsLeft <= mostThreads;
}

}  // namespace

// Builds what the checker expects from the same plan the worker decodes, so both sides agree on
// routines, sizes and rounds.
RunShape shapeOf(const PlanMessage& message) {
    const RunPlan& plan = message.plan;
    RunShape shape;
    shape.routines = static_cast<int>(message.chosen.size());
    // The same call the worker makes: its sizes must be these.
    shape.sizes =
        plannedSizes(plan.spacing, plan.inputs.lower, plan.inputs.upper, plan.inputs.points);
    for (std::size_t i = 0; i < message.chosen.size(); ++i) {
        // A chosen routine has a counting twin only if its index lies within plan.routines and
        // that entry is a built-in; every other routine is marked uncounted.
        shape.counted.push_back(i < plan.routines.size() && plan.routines[i].builtin() != nullptr);
    }
    shape.rounds = plan.method == Method::shuffledRounds;
    // A size-by-size run counts as one round, so every point takes exactly one turn, always with
    // batch 0.
    shape.batches = shape.rounds ? plan.batches : 1;
    shape.counts = plan.counts;
    shape.calibrate = shape.rounds && plan.calibrate;
    // A goal matters only with shuffled rounds; a size-by-size run always measures everything it
    // planned.
    shape.aimed = shape.rounds && (plan.goal.percent > 0 || plan.goal.seconds > 0);
    return shape;
}

// The checks run in order and the first one that fails is returned, so one message names one
// fault.
std::string helloProblem(const std::vector<std::string>& names,
                         const std::vector<std::string>& labels,
                         const std::vector<PluginChoice>& plugins) {
    if (names.size() != plugins.size() || labels.size() != names.size()) {
        return std::to_string(names.size()) + " plug-in names for " +
               std::to_string(plugins.size()) + " --routine";
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string quoted = "\"" + printableName(names[i]) + "\"";
        if (!routineNameProblem(names[i]).empty()) return "a plug-in name " + quoted;
        if (!plugins[i].name.empty() && names[i] != plugins[i].name)
            return "a plug-in name " + quoted + " where --routine gave " + plugins[i].name;
        for (const Routine& builtin : builtinRoutines()) {
            if (routineNamesClash(names[i], builtin.name))
                return "a plug-in name " + quoted + " that is the built-in " + builtin.name + "'s";
        }
        // Each name is tested only against earlier ones, so each pair is tested once and the later
        // name of a clashing pair is the one reported.
        for (std::size_t j = 0; j < i; ++j) {
            if (routineNamesClash(names[i], names[j]))
                return "two plug-in names " + quoted + " and \"" + names[j] + "\" that clash";
        }
        if (!routineLabelProblem(labels[i]).empty())
            return "a plug-in label \"" + printableName(labels[i]) + "\"";
        // Only kestrova_label gives a label of its own, and never beside --routine PATH=NAME.
        if (!plugins[i].name.empty() && labels[i] != names[i])
            return "a plug-in label \"" + printableName(labels[i]) + "\" beside --routine " +
                   plugins[i].path + "=" + plugins[i].name;
    }
    return "";
}

// One slot per point, routine-major: with 3 sizes, routine 1 at size index 2 is slot 1 * 3 + 2 =
// 5.
MessageCheck::MessageCheck(RunShape shape)
    : shape_(std::move(shape)),
      turns_(static_cast<std::size_t>(shape_.routines) * shape_.sizes.size(), 0),
      countSeen_(turns_.size(), false),
      sizeTurns_(shape_.sizes.size(), 0) {
    // A shorter `counted` is padded with false, so counted[routine] is valid for every routine a
    // message can name.
    shape_.counted.resize(static_cast<std::size_t>(shape_.routines), false);
}

std::string MessageCheck::whileRunning(const char* what) const {
    switch (state_) {
        case State::beforeStart:
            return std::string(what) + " before the run started";
        case State::running:
            return "";
        case State::finished:
            return std::string(what) + " after the run stopped";
        case State::ended:
            return std::string(what) + " after the run's end";
    }
    // Reached only by a State value outside the four cases.
    return "";
}

// The whole vector must match, not only its length: the same count with one size changed is
// refused too.
std::string MessageCheck::started(const std::vector<int>& sizes) {
    if (state_ != State::beforeStart) return "a second start of the run";
    if (sizes != shape_.sizes) {
        return "a start with " + std::to_string(sizes.size()) + " sizes other than the " +
               std::to_string(shape_.sizes.size()) + " planned";
    }
    state_ = State::running;
    return "";
}

// Moves past every leading size whose routines have all arrived: with 2 routines and sizeTurns_
// {2, 2, 1}, completeSizes_ becomes 2.
void MessageCheck::advanceCompleteSizes() {
    while (completeSizes_ < sizeCount() && sizeTurns_[completeSizes_] == shape_.routines)
        ++completeSizes_;
}

std::string MessageCheck::turn(const MeasuredTurn& t) {
    if (std::string why = whileRunning("a turn"); !why.empty()) return why;
    if (t.routine < 0 || t.routine >= shape_.routines) {
        return "a turn of routine " + std::to_string(t.routine) + " of " +
               std::to_string(shape_.routines);
    }
    if (t.size < 0 || t.size >= sizeCount()) {
        return "a turn at size index " + std::to_string(t.size) + " of " +
               std::to_string(sizeCount());
    }
    if (t.batch < 0 || t.batch >= shape_.batches) {
        return "a turn of round " + std::to_string(t.batch) + " of " +
               std::to_string(shape_.batches);
    }
    // The range checks above keep this slot index within turns_.
    const int p = point(t.routine, t.size);
    // Each point's batches come one at a time and in order: round b's turn within round b.
    const int expected = shape_.rounds ? rounds_ : 0;
    // The point must already hold exactly `t.batch` turns: its turn of round 2 is accepted only
    // after those of rounds 0 and 1, and a point already past that round is reported as a repeat.
    if (t.batch != expected || turns_[p] != t.batch) {
        return "a turn of routine " + std::to_string(t.routine) + " at size index " +
               std::to_string(t.size) + " in round " + std::to_string(t.batch) +
               (turns_[p] > t.batch ? " a second time" : " out of its order");
    }
    if (shape_.rounds && !warmed_) return "a turn before the warm-up ended";
    // Size by size: the sizes one after another.
    if (!shape_.rounds && t.size != completeSizes_) {
        return "a turn at size index " + std::to_string(t.size) + " while size index " +
               std::to_string(completeSizes_) + " was being measured";
    }
    if (!isDuration(t.wallNs) || !isDuration(t.cpuNs)) {
        return "a turn of " + number(t.wallNs) + " ns (" + number(t.cpuNs) + " ns on a processor)";
    }
    // Only careful runs may rerun a turn, at most maxReruns times.
    const int mostReruns = shape_.rounds ? maxReruns : 0;
    if (t.reruns < 0 || t.reruns > mostReruns)
        return "a turn run " + std::to_string(t.reruns) + " times again";
    if (t.threadsLeft < 0 || t.threadsLeft > mostThreads || !isEvidence(t.evidence))
        return "a turn with an account of the kernel no kernel gives";
    ++turns_[p];
    ++totalTurns_;
    // completeSizes_ is tracked only size by size; careful runs judge completeness by rounds_.
    if (!shape_.rounds) {
        ++sizeTurns_[t.size];
        advanceCompleteSizes();
    }
    return "";
}

std::string MessageCheck::count(int routine, int k, long long value) {
    if (std::string why = whileRunning("a count"); !why.empty()) return why;
    if (!shape_.counts) return "a count in a run without --counts";
    // Routines without a counting twin never send counts, so any count for one is refused.
    if (routine < 0 || routine >= shape_.routines || !shape_.counted[routine])
        return "a count of routine " + std::to_string(routine) + ", which has no counting twin";
    if (k < 0 || k >= sizeCount())
        return "a count at size index " + std::to_string(k) + " of " + std::to_string(sizeCount());
    const int p = point(routine, k);
    if (countSeen_[p]) return "a second count of routine " + std::to_string(routine);
    // Counted after the turns they go with: the size's (size by size) or the last round's, which
    // a run with a goal knows only when it comes.
    const int lastRound = shape_.aimed ? std::max(1, rounds_) : shape_.batches;
    // With a goal, max(1, rounds_) differs from rounds_ only while no round is done, so counts are
    // accepted once round 0 has ended; without a goal every planned round must be done, and size
    // by size the point's one turn must have arrived.
    if (shape_.rounds ? rounds_ != lastRound : turns_[p] == 0)
        return "a count of routine " + std::to_string(routine) + " before its turns";
    if (value < 0) return "a count of " + std::to_string(value);
    countSeen_[p] = true;
    return "";
}

std::string MessageCheck::warmedUp(double seconds) {
    if (std::string why = whileRunning("a warm-up"); !why.empty()) return why;
    // Only one warm-up, and only in shuffled rounds.
    if (!shape_.rounds || warmed_) return "a warm-up where none was due";
    if (!isDuration(seconds)) return "a warm-up of " + number(seconds) + " s";
    warmed_ = true;
    return "";
}

std::string MessageCheck::calibrated(int round, double wallNs, double cpuNs,
                                     const KernelEvidence& evidence) {
    if (std::string why = whileRunning("a calibration"); !why.empty()) return why;
    if (!shape_.calibrate || !warmed_) return "a calibration where none was due";
    // Both counters must equal the round, so each round gets one calibration, sent before its
    // roundDone, and never beyond the planned batches.
    if (round != rounds_ || round != calibrations_ || round >= shape_.batches)
        return "a calibration of round " + std::to_string(round);
    if (!isDuration(wallNs) || !isDuration(cpuNs) || !isEvidence(evidence))
        return "a calibration of " + number(wallNs) + " ns (" + number(cpuNs) + " ns)";
    ++calibrations_;
    return "";
}

std::string MessageCheck::roundDone(int round) {
    if (std::string why = whileRunning("a round's end"); !why.empty()) return why;
    if (!shape_.rounds || round != rounds_ || round >= shape_.batches)
        return "the end of round " + std::to_string(round);
    // Computed in long long so a large routines-by-sizes product cannot overflow: with 3 routines
    // and 4 sizes, ending round 1 needs 24 turns in all.
    const long long perRound = static_cast<long long>(shape_.routines) * sizeCount();
    if (totalTurns_ != perRound * (round + 1) || (shape_.calibrate && calibrations_ != round + 1))
        return "the end of round " + std::to_string(round) + " before its turns";
    ++rounds_;
    return "";
}

bool MessageCheck::countsComplete(int sizes) const {
    if (!shape_.counts) return true;
    for (int i = 0; i < shape_.routines; ++i) {
        // The loop condition skips routines without a counting twin, so they never make counts
        // incomplete.
        for (int k = 0; k < sizes && shape_.counted[i]; ++k) {
            if (!countSeen_[point(i, k)]) return false;
        }
    }
    return true;
}

std::string MessageCheck::stopped(const Completion& kept) {
    // Memory may run out while the key file is made, before the run starts: nothing is kept.
    const bool early = state_ == State::beforeStart && kept.sizes == 0 && kept.rounds == 0;
    if (!early) {
        if (std::string why = whileRunning("a stop"); !why.empty()) return why;
    }
    if (kept.why != RunEnd::outOfMemory && kept.why != RunEnd::interrupted)
        return "a stop for reason " + std::to_string(static_cast<int>(kept.why));
    const std::string keeps = "a stop that keeps " + std::to_string(kept.sizes) + " sizes and " +
                              std::to_string(kept.rounds) + " rounds";
    // A stop must keep the same method the plan used.
    if (kept.shuffledRounds != shape_.rounds) return keeps + " of the other method";
    if (shape_.rounds) {
        // Complete rounds are every size; the rounds said done are all it may keep.
        if (kept.rounds != rounds_ || kept.sizes != (rounds_ > 0 ? sizeCount() : 0)) return keeps;
    } else if (kept.rounds != 0 || kept.sizes < 0 || kept.sizes > completeSizes_ ||
               !countsComplete(kept.sizes)) {
        return keeps;
    }
    // Finished refuses every later turn, count or stop; only the matching end is still accepted.
    state_ = State::finished;
    stopped_ = true;
    kept_ = kept;
    return "";
}

std::string MessageCheck::wrongResult(const std::string& what) {
    if (std::string why = whileRunning("a wrong result"); !why.empty()) return why;
    // An empty line or one longer than longestWrongLine is refused; its length alone is reported,
    // not its bytes.
    if (what.empty() || what.size() > longestWrongLine)
        return "a wrong result of " + std::to_string(what.size()) + " bytes";
    state_ = State::finished;
    wrong_ = true;
    return "";
}

std::string MessageCheck::ended(int end) {
    const RunEnd why = static_cast<RunEnd>(end);
    // Only values from RunEnd::completed to RunEnd::wrongResult inclusive are accepted, checked
    // before the cast value is compared.
    if (end < static_cast<int>(RunEnd::completed) || end > static_cast<int>(RunEnd::wrongResult))
        return "an end for reason " + std::to_string(end);
    if (state_ == State::ended) return "a second end";
    // After a stop or a wrong result, the end must repeat that reason, whatever the counts.
    if (wrong_ || stopped_) {
        if (why != (wrong_ ? RunEnd::wrongResult : kept_.why))
            return wrong_ ? "an end other than the wrong result's" : "an end other than the stop's";
        state_ = State::ended;
        return "";
    }
    if (why != RunEnd::completed) return "an end for a stop that was not sent";
    // A run with a goal ends after any complete round; every other after all it planned.
    const int rounds = shape_.aimed ? std::max(1, rounds_) : shape_.batches;
    // Size by size, batches is 1, so this is simply routines times sizes.
    const long long all =
        static_cast<long long>(shape_.routines) * sizeCount() * static_cast<long long>(rounds);
    if (state_ != State::running || totalTurns_ != all || (shape_.rounds && rounds_ != rounds) ||
        !countsComplete(sizeCount())) {
        return "the run's end after " + std::to_string(totalTurns_) + " of its " +
               std::to_string(all) + " turns";
    }
    state_ = State::ended;
    return "";
}

std::string MessageCheck::unexpected(MessageType type) const {
    switch (type) {
        case MessageType::hello:
            return "the plug-ins' names in the middle of the run";
        case MessageType::refused:
            return "a refusal in the middle of the run";
        default:
            return "a message of type " + std::to_string(static_cast<int>(type));
    }
}

// Rebuilds what `stopped` would accept, for a run that ends without a stop message.
Completion MessageCheck::complete(RunEnd why) const {
    Completion kept;
    kept.why = why;
    kept.shuffledRounds = shape_.rounds;
    kept.rounds = rounds_;
    if (shape_.rounds) {
        kept.sizes = rounds_ > 0 ? sizeCount() : 0;
    } else {
        kept.sizes = completeSizes_;
        // Trailing sizes whose counts are missing are dropped: with 3 complete sizes and a count
        // missing at index 2, 2 sizes are kept.
        while (kept.sizes > 0 && !countsComplete(kept.sizes))
            --kept.sizes;
    }
    return kept;
}

}  // namespace kestrova
