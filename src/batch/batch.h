// kestrova-batch: the control window's experiment without a display, writing what it measured.
#pragma once

#include "options.h"
#include "status.h"

// Runs (or redraws) and writes the requested files; returns a BatchStatus. Diagnostics on stderr,
// data on stdout only where "-" asks for it.
int runBatch(const BatchOptions& options);
