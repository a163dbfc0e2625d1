// The worker process's side: the one process that runs code kestrova-batch did not write. It
// loads the plug-ins, makes the keys, times every turn and checks every result, and sends what it
// measured over a pipe. It holds no output file, its standard output is not the program's, and it
// keeps the C locale for itself whatever a plug-in sets.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "plugins.h"
#include "worker_now.h"

namespace kestrova {

struct WorkerSetup {
    int toMain = -1, fromMain = -1;  // the two pipes' ends the worker keeps
    int parent = 0;                  // kestrova-batch's process id
    WorkerNow* now = nullptr;
    std::vector<PluginChoice> plugins;               // the --routine this worker loads, in order
    const std::vector<double>* givenKeys = nullptr;  // --keys, read by kestrova-batch
    // A cell's plug-in is --routine number `firstPlugin` (0 for a worker that loads them all),
    // and the plug-ins loaded by the cells before it are `loadedElsewhere`, with the names they
    // took: no name may clash with theirs, and no library be loaded twice.
    int firstPlugin = 0;
    std::vector<PluginChoice> loadedElsewhere;
};

// Starts a worker process that lives by `setup` (workerMain); its process id, or -1 with errno
// set. The one place a worker is made: what runs it could be changed here alone.
pid_t launchWorker(const WorkerSetup& setup);

// The worker's life after the fork: never returns. Its signals, descriptors and locale are made
// its own first; then it loads the plug-ins and says their names (or why one cannot serve),
// waits for the plan, runs it and says how it ended.
[[noreturn]] void workerMain(const WorkerSetup& setup);

}  // namespace kestrova
