// kestrova-batch's work: a run measured (or a saved one read back) and its outputs written.
#pragma once

#include "request.h"
#include "status.h"

namespace kestrova {

// Runs (or redraws) and writes the requested files; returns the exit status: a Status, or
// 128 + the signal that stopped the run. Diagnostics on stderr, data on stdout only where "-"
// asks for it.
int runBatch(const Request& request);

}  // namespace kestrova
