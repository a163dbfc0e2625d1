// kestrova-batch's side of the worker process: starts it, hears which plug-ins it loaded, sends
// it the plan, replays what it measured into a sink, and watches it. When the worker dies (a
// signal, exit, a stack overflow, the out-of-memory killer) or a turn outlasts the turn limit,
// one line names the routine and the size it was at, and the run counts for nothing.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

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
    // user's keys, which the worker takes with it. False with the line that says why it cannot
    // start.
    bool start(const std::vector<PluginChoice>& plugins, const std::vector<double>* givenKeys,
               std::string& problem);

    // The plug-ins' names and labels in load order, once the worker has loaded them. False with
    // the line that says why not, and the status to end with: 2 when a library cannot serve, 1
    // when one ended the worker while it was loaded.
    bool awaitPlugins(std::vector<std::string>& names, std::vector<std::string>& labels,
                      std::string& problem, int& status);

    // Sends the plan, then replays the run into `sink` until it ends. `routineNames` are the
    // plan's routines, for naming the one a death happens in; `turnLimit` (seconds, 0: none)
    // bounds each turn. True with the run's end; false with the line that says how the worker
    // died (the run is then worth nothing).
    bool run(const PlanMessage& plan, const std::vector<std::string>& routineNames,
             double turnLimit, RunSink& sink, RunEnd& end, std::string& problem);

    pid_t pid() const { return pid_; }
    // Whether the worker's allocator kept freed memory during the run (careful runs ask it to).
    bool mallocKeptFreedMemory() const { return mallocKept_; }

private:
    // Waits for the next message; false when the worker has gone (reaped, with `problem` set) or
    // outlasted the turn limit (killed, the same).
    bool receive(MessageReader& message, std::string& problem);
    // The worker's end, reaped, in one line; empty when it ended as it should.
    std::string howItEnded();
    void kill();

    pid_t pid_ = -1;
    int fromWorker_ = -1, toWorker_ = -1;
    WorkerNow* now_ = nullptr;
    MessageStream stream_;
    std::vector<PluginChoice> plugins_;
    std::vector<std::string> routineNames_;
    double turnLimit_ = 0;
    bool reaped_ = false;
    bool mallocKept_ = false;
    int rawStatus_ = 0;
};

}  // namespace kestrova
