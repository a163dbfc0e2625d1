// The words of kestrova-batch's command line as CLI11 takes them, before they are converted
// into a Request, and the table that declares each option.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrova {

// The options as CLI11 takes them, before they are converted.
struct Words {
    double lower = 1000, upper = 10000, points = 10, iterations = 4;
    std::string order = "random";
    std::uint64_t seed = 0;
    bool quiet = false;
    std::string replot;
    // Each output format's paths by its option: one for most, every one given for a repeatable
    // format (outputFormats()).
    std::map<std::string, std::vector<std::string>> outputs;
    std::string size = "600x300";
    std::string figureSize;  // default: the style's
    std::string figureStyle = "screen";
    std::string figureTitle;
    std::string per;
    bool noCacheMarks = false;
    bool linear = false, counts = false, careful = false;
    int batches = 9;
    std::string routines;  // comma-separated names
    std::string spacing = "linear";
    std::vector<std::string> plugins;
    std::string keys, saveKeys;
    double turnLimit = 0;
    std::vector<std::string> compare;
    std::string yardstick = "calibration";
    bool overlay = false;
    std::string relativeTo;
    double failIfSlower = 0;
    double precision = 0, timeBudget = 0;
};

// Declares every option on `app`, each bound to its field of `words`.
void declareOptions(CLI::App& app, Words& words);

}  // namespace kestrova
