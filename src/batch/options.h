// kestrova-batch's options: the table, the parse and the checks CLI11 cannot express.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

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
    std::string figure, report;  // the figure (.svg, .pdf or .png) and the HTML report
    std::string figureSize = "1200x750";
    bool linear = false;
    bool counts = false;
    bool careful = false;
    int batches = 9;
    bool batchesGiven = false;
    std::string routines;  // comma-separated names; empty: all
    std::string spacing = "linear";
    std::vector<std::string> plugins;  // --routine PATH.so, in the order given
    std::string keys;                  // --keys FILE: the user's keys instead of an order's
    std::string saveKeys;              // --save-keys FILE
    bool upperGiven = false;
    std::string command;  // the words given, quoted for a shell, after "kestrova-batch"
};

// `word` as a POSIX shell reads it back: unchanged when it is plain, else in single quotes.
std::string shellQuoted(const std::string& word);

// The option table, shared by the program and its tests.
void declareOptions(CLI::App& app, BatchOptions& options);
// Parses argv into options. Returns -1 to go on, or the status to exit with; --help, --version and
// usage errors have printed their text.
int parseOptions(int argc, const char* const* argv, BatchOptions& options);

// "WxH" into its sides; false when the text is not of that shape.
bool parseSize(const std::string& text, int& w, int& h);
