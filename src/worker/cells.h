// kestrova-batch's worker cells: the five built-in routines in one worker process, and each
// plug-in in a worker of its own. The run loop here keeps the schedule and hands each turn to the
// cell whose routine is next; every other cell is stopped (SIGSTOP to its process group), so a
// thread a plug-in left behind can neither run during another routine's turn nor reach another
// routine's keys, which lie in other processes. Every answer is checked against the plan.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "message_check.h"
#include "plan_message.h"
#include "turn_taker.h"
#include "worker.h"

namespace kestrova {

// Thrown when a cell died, outlasted the turn limit or sent what no run can: the run is worth
// nothing, and `problem` is the one line that says why.
struct CellFailure {
    std::string problem;
};

class Cells : public TurnTaker {
public:
    Cells() = default;
    ~Cells() override;
    Cells(const Cells&) = delete;
    Cells& operator=(const Cells&) = delete;

    // Starts the cell of the five, then one cell for each plug-in, each loaded before the next
    // starts (a name may not clash with an earlier one's), and stops each once it has said its
    // plug-in's name. `names` and `labels` are the plug-ins' in --routine order. False with the
    // line that says why not, and the status to end with (as Worker::awaitPlugins).
    bool start(const std::vector<PluginChoice>& plugins, const std::vector<double>* givenKeys,
               std::vector<std::string>& names, std::vector<std::string>& labels,
               std::string& problem, int& status);
    // Sends every cell the plan (`plan.cell` set here); `routineNames` name the plan's routines.
    bool sendPlan(PlanMessage plan, const std::vector<std::string>& routineNames,
                  std::string& problem);

    // Called with the process id of the cell that is given the turn (0 once none is): a stop
    // asked of the program goes to it.
    std::function<void(pid_t)> onHandOver;
    // Called with every live cell's process id whenever that changes (empty once they are
    // ended): all are ended with the program.
    std::function<void(const std::vector<pid_t>&)> onCells;
    // Every cell's process id, the cell of the five first.
    std::vector<pid_t> pids() const;
    // The SHA-256 of each plug-in's library as its cell loaded it, in --routine order, once
    // start has returned true.
    std::vector<std::string> pluginHashes() const;
    // As Worker::stopNotice, for the cell that did not stop.
    const std::string& stopNotice() const { return stopNotice_; }
    bool mallocKeptFreedMemory() const { return mallocKept_; }
    // Ends every cell and every process left in their groups.
    void end();

    void begin(std::uint32_t seed, const std::vector<int>& sizes) override;
    void warmUp(int i, int k) override;
    MeasuredTurn careful(int i, int k, int batch) override;
    MeasuredTurn plain(int i, int k, int reps) override;
    SortTimes calibrate(int round) override;
    long long count(int i, int k) override;
    void warmedUp(double seconds) override;
    void roundDone(int round) override;

private:
    // The cell of routine i of the plan.
    int cellOf(int i) const { return cellOf_[i]; }
    // Gives cell c the turn: the cell that had it stopped first, then c continued.
    Worker& handOver(int c);
    // Cell c's answer to `command`, of type `expected`: a stop (Interrupted, std::bad_alloc) or a
    // wrong result (WrongResult) is thrown as the run loop's own would be; anything else no run
    // sends ends the run (CellFailure).
    MessageReader ask(int c, const std::string& command, MessageType expected, bool timed = true);
    // A turn's answer read, and checked to be the turn asked for.
    MeasuredTurn readTurn(int c, MessageReader& m, int i, int k, int batch, bool counted);
    [[noreturn]] void forged(int c, const std::string& what);
    [[noreturn]] void failed(const std::string& problem);

    std::vector<std::unique_ptr<Worker>> cells_;  // the five's first, then one per plug-in
    std::vector<int> cellOf_;                     // per routine of the plan
    std::unique_ptr<MessageCheck> check_;
    RunShape shape_;
    int active_ = -1;  // the cell that has the turn; -1: none
    std::uint32_t seed_ = 0;
    std::string stopNotice_;
    bool mallocKept_ = false;
};

}  // namespace kestrova
