// kestrova-batch: the control window's experiment without a display, writing what it measured.
#pragma once

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

// Exit statuses, as --help lists them.
enum BatchStatus { batchDone = 0, batchFailed = 1, batchUsage = 2, batchInterrupted = 130 };

struct BatchOptions {
    double lower = 1000;
    double upper = 10000;
    double points = 10;
    double iterations = 4;
    std::string order = "random";
    std::uint64_t seed = 0;
    bool seedGiven = false;
    bool quiet = false;
    std::string csv, json, png, replot;
    std::string size = "600x300";
    bool linear = false;
    bool counts = false;
    bool careful = false;
    int batches = 5;
    bool batchesGiven = false;
};

// The option table, shared by the program and its tests.
void declareOptions(CLI::App& app, BatchOptions& options);
// Parses argv into options. Returns -1 to go on, or the status to exit with; --help, --version and
// usage errors have printed their text.
int parseOptions(int argc, const char* const* argv, BatchOptions& options);
// Runs (or redraws) and writes the requested files; returns a BatchStatus. Diagnostics on stderr,
// data on stdout only where "-" asks for it.
int runBatch(const BatchOptions& options);
// Installs the handlers of SIGINT and SIGTERM: the first ends the run after the sort in progress,
// the second ends the program at once.
void installInterruptHandlers();
