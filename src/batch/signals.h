// What kestrova-batch does when a signal arrives.
#pragma once

#include <vector>

namespace kestrova {

// Installs the handlers. Every signal that ends the program removes the temporary files of the
// outputs not yet written and ends it with status 128 + its number, after one line on stderr.
// SIGINT and SIGTERM are gentler while a run may stop (StopScope): the first only asks
// the run to stop after the sort in progress (interruptRequested), and the run writes
// its complete sizes; the second ends the program at once. SIGPIPE and SIGXFSZ are ignored: the
// write fails instead (EPIPE, EFBIG), and the output is reported as failed.
void installSignalHandlers();

// The worker process that measures the run (0: none): a stop asked of the program is passed on
// to it (SIGUSR1), and an end at once, or a crash, takes it and its process group along
// (SIGKILL).
void watchWorker(int pid);
// Every worker cell (empty: none), each ended with the program as the worker is; the one that
// has the turn is the one watchWorker names.
void watchCells(const std::vector<int>& pids);

// 128 + the number of the signal that asked the run to stop; 0 while none has.
int stopStatus();

// For the life of this object the first SIGINT or SIGTERM asks the run to stop (graceful) or
// ends the program at once (not graceful). Outside any, a signal ends the program at once: before
// a run and while redrawing nothing is worth waiting for. The run and the writing of its results
// are graceful, any other wait (an output whose reader does not read) is not.
class StopScope {
public:
    explicit StopScope(bool gracefulStop);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    bool outer_;
};

}  // namespace kestrova
