// kestrova-batch's side of the worker process: starts it, hears which plug-ins it loaded, sends
// it the plan, replays what it measured into a sink (or, for a cell, asks it for one piece of work
// at a time and stops it between them), and watches it. When the worker dies (a
// signal, exit, a stack overflow, the out-of-memory killer), a turn outlasts the turn limit or a
// message is one no run can send, one line names the routine and the size it was at, and the run
// counts for nothing. The worker's end is watched through its process, not its pipe (a copy a
// plug-in made may hold the pipe open), and whatever is left in its process group ends with it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "message_check.h"
#include "plan_message.h"
#include "plugins.h"
#include "sink.h"
#include "worker_now.h"

namespace kestrova {

class Worker {
public:
    Worker() = default;
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the worker, which loads `plugins` at once; `givenKeys` (may be null) is the
    // user's keys, which the worker takes with it. A cell (Cells) loads one --routine, number
    // `firstPlugin`, beside those `loadedElsewhere`. False with the line that says why it cannot
    // start.
    bool start(const std::vector<PluginChoice>& plugins, const std::vector<double>* givenKeys,
               std::string& problem, int firstPlugin = 0,
               const std::vector<PluginChoice>& loadedElsewhere = {});

    // The plug-ins' names and labels in load order, once the worker has loaded them. False with
    // the line that says why not, and the status to end with: 2 when a library cannot serve, 1
    // when one ended the worker while it was loaded.
    bool awaitPlugins(std::vector<std::string>& names, std::vector<std::string>& labels,
                      std::string& problem, int& status);

    // Sends the plan, then replays the run into `sink` until it ends, each message checked
    // against the plan first. `routineNames` are the plan's routines, for naming the one a death
    // happens in; the plan's turnLimit (seconds, 0: none) bounds each turn, by this process's
    // clock. True with the run's end; false with the line that says how the worker died or what
    // it sent that no run can (the run is then worth nothing).
    bool run(const PlanMessage& plan, const std::vector<std::string>& routineNames, RunSink& sink,
             RunEnd& end, std::string& problem);

    // A cell's side of a run (plan.cell): the plan sent, then each command answered by one
    // message, which `ask` returns unread. The turn limit bounds every answer; a stop asked for
    // is given as long to come. False with the line that says how the cell died or that it
    // outlasted the limit (or, with stopNotice, that it did not stop).
    bool sendPlan(const PlanMessage& plan, const std::vector<std::string>& routineNames,
                  std::string& problem);
    // `timed`: the turn limit bounds the answer (not the making of the keys, which no routine
    // runs in).
    bool ask(const std::string& command, MessageReader& answer, std::string& problem,
             bool timed = true);
    // The line that ends a run for a message no run sends: `what` follows "the worker sent".
    // The worker is ended.
    std::string forged(const std::string& what);
    // The routine a cell holds, named when the cell dies between its turns.
    void holds(const std::string& routine) { holds_ = routine; }
    // Stops every process of the worker's group (SIGSTOP), and waits until the worker itself
    // has: nothing of it runs until `resume`. False with the line that says how it ended, when it
    // had.
    bool pause(std::string& problem);
    void resume();

    // The SHA-256 of each plug-in's library as the worker loaded it, in load order, once
    // awaitPlugins has returned true.
    const std::vector<std::string>& pluginHashes() const { return pluginHashes_; }

    pid_t pid() const { return pid_; }
    // Whether the worker's allocator kept freed memory during the run (careful runs ask it to).
    bool mallocKeptFreedMemory() const { return mallocKept_; }
    // What was done to a worker that did not stop when asked (it was ended, and the run keeps
    // what had arrived complete); empty when it stopped, or was never asked.
    const std::string& stopNotice() const { return stopNotice_; }
    // What the messages so far hold complete, for a sink whose worker never said what it kept.
    Completion completeSoFar() const { return check_->complete(RunEnd::interrupted); }

    // Seconds a worker asked to stop has, without a turn limit, to finish the sort in progress.
    static constexpr double stopGrace = 5;

private:
    // Waits for the next message; false when the worker has gone (reaped, with `problem` set),
    // outlasted the turn limit or a stop request (killed, the same; `stopNotice_` for the
    // latter).
    bool receive(MessageReader& message, std::string& problem);
    // Reads what the pipe holds now into the stream; false at its end.
    bool readPipe(bool wait);
    // Whether the worker process has ended (reaped then).
    bool workerEnded();
    // The worker's end, reaped, in one line; empty when it ended as it should.
    std::string howItEnded();
    // Whether the worker is measuring now: a turn limit and a stop's grace count.
    bool measuring() const;
    // Ends the worker (SIGKILL, unless `gently` and it ends within the grace on its own), reaps
    // it, then every process left in its group.
    void finish(bool gently = false);
    void killGroup();

    pid_t pid_ = -1;
    int fromWorker_ = -1, toWorker_ = -1;
    int pidfd_ = -1;  // the worker process, readable once it ends; -1 where the kernel has none
    bool pipeOpen_ = false;
    WorkerNow* now_ = nullptr;
    MessageStream stream_;
    std::unique_ptr<MessageCheck> check_;
    std::vector<PluginChoice> plugins_;
    std::vector<std::string> pluginHashes_;
    std::vector<std::string> routineNames_;
    double turnLimit_ = 0;
    double warmUp_ = 0;
    std::int64_t lastHeardNs_ = 0;  // this process's clock when the worker last said something
    std::int64_t stopAskedNs_ = 0;  // when a stop was first asked for; 0: not yet
    std::string stopNotice_;
    bool reaped_ = false;
    bool mallocKept_ = false;
    int rawStatus_ = 0;
    bool cell_ = false;       // answers commands (sendPlan) instead of running the plan
    bool answering_ = false;  // a cell's answer is awaited
    std::string holds_;
};

}  // namespace kestrova
