// kestrova-batch's work: a run measured (or a saved one read back) and its outputs written.
#pragma once

#include "request.h"
#include "status.h"

namespace kestrova {

// Runs (or redraws) and writes the requested files; returns the exit status: a Status, or
// 128 + the signal that stopped the run. Diagnostics on stderr, data on stdout only where "-"
// asks for it. Memory that runs out anywhere (a key file, a saved run, the analysis) ends it
// with one line and statusFailed; no file is left half-written.
int runBatch(const Request& request);

}  // namespace kestrova
