// What kestrova-batch is asked to do, parsed once from its options into the values the work
// uses: a run (or a saved run to redraw) and the outputs to write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inputs.h"
#include "outputs.h"
#include "plugins.h"

namespace kestrova {

// The run to measure.
struct RunRequest {
    double lower = 1000;
    std::optional<double> upper;  // default: 10000, or with --keys the file's length
    double points = 10;
    double iterations = 4;
    KeyOrder order = KeyOrder::random;
    std::optional<std::uint32_t> seed;
    Spacing spacing = Spacing::linear;
    bool careful = false;
    int batches = 9;  // rounds of a careful run; with a goal, the most
    // --precision PCT and --time-budget SECONDS: the rounds go on until either is met (0: none).
    double precision = 0, timeBudget = 0;
    bool counts = false;
    std::vector<std::string> routines;  // --routines, in order; empty: all
    std::vector<PluginChoice> plugins;  // --routine PATH.so[=NAME], in the order given
    std::string keys;                   // --keys FILE: the user's keys instead of an order's
    std::string saveKeys;               // --save-keys FILE
    double turnLimit = 0;               // --turn-limit SECONDS a turn may last; 0: no limit
};

// Saved runs compared (--compare): the first is the base, each other one against it.
struct CompareRequest {
    std::vector<std::string> files;
    std::vector<std::string> labels;  // FILE=LABEL's label, or empty: the run's host and date
    // What the runs' times are divided by before they are compared: "calibration" (each round's
    // calibration turn), a routine both runs timed in every round, or "none".
    std::string yardstick = "calibration";
    bool overlay = false;  // the figure overlays the runs' times instead of their ratios
};

struct Request {
    RunRequest run;
    std::string replot;  // --replot FILE.json: redraw this saved run instead of measuring
    CompareRequest compare;
    std::string relativeTo;  // --relative-to ROUTINE: every routine against this one
    // --fail-if-slower PCT: status 3 when a routine is slower than the base by more than PCT %
    // at any size, as changedBeyond judges it.
    std::optional<double> failIfSlower;
    OutputRequest outputs;
    bool quiet = false;
    std::string command;  // the words given, quoted for a shell, after "kestrova-batch"
};

}  // namespace kestrova
