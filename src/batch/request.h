// What kestrova-batch is asked to do, parsed once from its options into the values the work
// uses: a run (or a saved run to redraw) and the outputs to write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inputs.h"
#include "outputs.h"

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
    int batches = 9;  // rounds of a careful run
    bool counts = false;
    std::vector<std::string> routines;  // --routines, in order; empty: all
    std::vector<std::string> plugins;   // --routine PATH.so, in the order given
    std::string keys;                   // --keys FILE: the user's keys instead of an order's
    std::string saveKeys;               // --save-keys FILE
    double turnLimit = 0;               // --turn-limit SECONDS a turn may last; 0: no limit
};

struct Request {
    RunRequest run;
    std::string replot;  // --replot FILE.json: redraw this saved run instead of measuring
    OutputRequest outputs;
    bool quiet = false;
    std::string command;  // the words given, quoted for a shell, after "kestrova-batch"
};

}  // namespace kestrova
