// What kestrova-batch accepts from its worker: every message weighed against the plan it sent
// before any of it reaches the record. A plug-in runs in the worker and can find the worker's pipe
// among its descriptors; what it writes there is well-formed and still no run's: a routine or a
// size the plan does not have, a second turn, an end before the turns. Each check says what was
// wrong in words that follow "the worker sent", so that one line can end the run.
#pragma once

#include <string>
#include <vector>

#include "plan_message.h"
#include "plugins.h"
#include "protocol.h"
#include "sink.h"

namespace kestrova {

// The shape of a run, as kestrova-batch planned it: what the worker's messages may say.
struct RunShape {
    int routines = 0;
    std::vector<int> sizes;     // as the worker makes them from the plan (plannedSizes)
    std::vector<bool> counted;  // per routine: it has a counting twin (the five)
    bool rounds = false;        // shuffled rounds (careful), else size by size
    // The rounds stop when a goal is met (--precision, --time-budget): `batches` is the most.
    bool aimed = false;
    int batches = 1;  // rounds of a careful run
    bool counts = false;
    bool calibrate = false;
};

// The shape of `plan`, as the worker will run it.
RunShape shapeOf(const PlanMessage& plan);

// Empty when the plug-ins' names and labels are what the loader lets through: one for each
// --routine, each name by the rule of routine names and clashing with no other nor a built-in,
// the name --routine PATH=NAME gave where it gave one, each label by the rule of labels.
// Otherwise what was sent, e.g. `a plug-in name "evil,name"`.
std::string helloProblem(const std::vector<std::string>& names,
                         const std::vector<std::string>& labels,
                         const std::vector<PluginChoice>& plugins);

// The messages of one run, in the order they come. Each call is one message; it returns empty
// when a run could have sent it, and otherwise what was sent ("a turn of routine 100000 of 2").
// After a refusal the checker's state is no longer meaningful: the run ends there.
class MessageCheck {
public:
    explicit MessageCheck(RunShape shape);

    std::string started(const std::vector<int>& sizes);
    std::string turn(const MeasuredTurn& turn);
    std::string count(int routine, int k, long long count);
    std::string warmedUp(double seconds);
    std::string calibrated(int round, double wallNs, double cpuNs, const KernelEvidence& evidence);
    std::string roundDone(int round);
    std::string stopped(const Completion& kept);
    std::string wrongResult(const std::string& what);
    std::string ended(int end);
    // A message of a type no run sends once the plan is out (a hello, a refusal, a plan).
    std::string unexpected(MessageType type) const;

    // Between `started` and the run's last word (stopped, wrongResult or ended): the worker is
    // measuring.
    bool measuring() const { return state_ == State::running; }
    // A careful run's warm-up is under way: its turns are not sent.
    bool warmingUp() const { return state_ == State::running && shape_.rounds && !warmed_; }
    // What the messages so far hold complete, for a run stopped without the worker's word.
    Completion complete(RunEnd why) const;

private:
    enum class State { beforeStart, running, finished, ended };
    int point(int routine, int k) const { return routine * sizeCount() + k; }
    int sizeCount() const { return static_cast<int>(shape_.sizes.size()); }
    // "a turn" before the run started, after it stopped: empty while it is measuring.
    std::string whileRunning(const char* what) const;
    // The leading sizes whose every routine has its turn (size by size).
    void advanceCompleteSizes();
    bool countsComplete(int sizes) const;

    RunShape shape_;
    State state_ = State::beforeStart;
    std::vector<int> turns_;       // per point: turns received
    std::vector<bool> countSeen_;  // per point
    std::vector<int> sizeTurns_;   // per size: routines whose turn arrived (size by size)
    long long totalTurns_ = 0;
    int completeSizes_ = 0;  // size by size: every routine has its turn
    int rounds_ = 0;         // careful: rounds said done
    int calibrations_ = 0;
    bool warmed_ = false;
    bool stopped_ = false;
    Completion kept_;
    bool wrong_ = false;
};

}  // namespace kestrova
