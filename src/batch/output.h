// What kestrova-batch writes: CSV and JSON of a run, its record read back from JSON, and files
// that appear whole or not at all.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "experiment.h"
#include "fit.h"
#include "machine.h"

// Everything a run's files say.
struct BatchReport {
    const SortGraph* record = nullptr;
    const std::vector<kestrova::SizeMeasurement>* sizes = nullptr;
    kestrova::RunInputs inputs;  // with the seed the run took
    kestrova::Method method;
    bool mallocKeepsFreedMemory = false;
    MachineInfo machine;
    std::array<GrowthFit, kestrova::routineCount> timeFits, countFits;
    // Per pair of routines (i < j, in sort index order), the sizes where their min-max ranges
    // over the batches overlap.
    struct Overlap {
        int first, second;
        std::vector<int> sizes;
    };
    std::vector<Overlap> overlaps;
};

// size, the five times, then the five counts (method.counts), then min and max per routine
// (method.careful). Seconds in shortest round-trip form; LF line ends.
std::string toCsv(const BatchReport& report);
// Google Benchmark's JSON layout (context, benchmarks) with kestrova's own fields beside it.
std::string toJson(const BatchReport& report);
// The record of a JSON file that toJson wrote; null with a reason when the file is not one.
std::unique_ptr<SortGraph> recordFromJson(const std::string& text, std::string& reason);

// Fits and overlaps of a report's measurements.
void analyse(BatchReport& report);
// The closing summary: seed, growth per routine (and per count), overlapping ranges.
std::vector<std::string> summaryLines(const BatchReport& report);

// Shortest text that reads back as the same double.
std::string shortest(double value);

// A file that appears whole or not at all: written to a temporary file beside the target, then
// renamed over it. "-" stands for standard output, written at commit. The temporary file is made
// at open, so an unwritable place shows before any work starts; it is removed unless committed,
// also when a second interrupt ends the program at once (removeAllTemporaries). A link to a file
// is written through (the file it names is replaced, the link stays); a device or a pipe
// (/dev/null, /dev/stdout, a named pipe) is opened at open and written in place at commit, since
// renaming over it would replace it with a file.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const std::string& path, std::string& error);
    bool commit(const std::string& content, std::string& error);
    bool isOpen() const { return open_; }
    const std::string& path() const { return path_; }

    // Async-signal-safe: unlinks every temporary file not yet committed.
    static void removeAllTemporaries();

private:
    std::string path_;
    std::string target_;    // where the temporary file is renamed to: path_ with links resolved
    bool inPlace_ = false;  // a device or a pipe
    int fd_ = -1;
    int slot_ = -1;
    bool open_ = false;
};
