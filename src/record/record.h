// A run as its files keep it: what was asked, how it was measured, on which machine, and what each
// routine took at each size, batch by batch. A run fills it; --replot and the control window read
// it back from the JSON; every output is written from it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "inputs.h"
#include "machine.h"
#include "preemption.h"
#include "routine.h"

namespace kestrova {

// One routine of a run, as its outputs name it.
struct RecordRoutine {
    std::string name;     // the JSON's and the summary's: "insertionSort", or a plug-in's name
    std::string column;   // the CSV's: "insertion_sort", "heap_sort" (csvColumn)
    std::string label;    // legends' and tables': "Insertion Sort", or the plug-in's name
    int sortIndex = -1;   // its place among the five; -1 for a plug-in
    int threadsLeft = 0;  // threads its turns left running in the measuring process
    // A plug-in's library: the path --routine gave, and the SHA-256 of the file that was loaded
    // (64 lowercase hex digits), which names the code exactly. Empty for the five, and in files
    // that did not keep them.
    std::string path{}, sha256{};
};

// The routine as the outputs name it.
RecordRoutine recordRoutine(const Routine& routine);
// The routine a file names: one of the five by its name, otherwise a plug-in.
RecordRoutine recordRoutine(const std::string& name);

// One routine at one size.
struct PointRecord {
    std::vector<double> wall, cpu;  // nanoseconds per sort, one per batch, in the order run
    // The kernel's accounts of each batch, in the same order; empty where the run read none (the
    // control window, files of older versions).
    std::vector<KernelEvidence> evidence;
    long long count = -1;  // the counting twin's tally; -1 when not counted
    int reruns = 0;        // turns run again because other work interrupted them
};

// Batch b of a point judged: where its time went, by the kernel's evidence where the record has
// it, by the clocks' difference where it has not.
TurnLoss batchLoss(const PointRecord& p, std::size_t b);

// A careful run asked to measure until a precision or a time budget (--precision,
// --time-budget), and how far it got. The resolution is precision.h's.
struct RoundsGoal {
    double percent = 0;  // the precision asked for; 0: none
    double seconds = 0;  // the time budget; 0: none
    // The widest resolution the rounds reached (percent; infinite while unbounded), and where.
    double reached = 0;
    std::string widestRoutine;  // the routine, or the ratio's routine with a reference
    std::string reference;      // the routine the resolution divided by; empty: points' own
    int widestSize = 0;         // keys
    std::string stopped;        // roundsEndWords, or "interrupted"
    double spentSeconds = 0;    // the rounds' time, from the warm-up's end to the last round's
    bool asked() const { return percent > 0 || seconds > 0; }
};

struct RunRecord {
    RunInputs inputs;  // with the seed the run took
    Spacing spacing = Spacing::linear;
    bool careful = false;
    int batchesAsked = 1;  // --batches; `batches` were complete
    bool counts = false;
    bool mallocKeepsFreedMemory = false;
    MachineInfo machine;
    // The program that measured: its version, compiler and build type ("0.3.0", "GCC 12.2.0",
    // "Release"); empty where a saved run does not say.
    std::string version, compiler, buildType;
    std::string command;   // the command line that repeats the run
    std::string keysFile;  // --keys: the file the keys came from; empty when an order made them
    std::vector<RecordRoutine> routines;
    std::vector<int> sizes;
    std::vector<std::vector<PointRecord>> points;  // [routine][size index]
    int batches = 0;                               // complete batches of every point
    long long reruns = 0;
    double warmUpSeconds = 0;
    RoundsGoal goal;
    // Each complete round's calibration turn, nanoseconds per sort (careful runs; empty in
    // files of runs that had none): the yardstick of runs compared across days. The turn is the
    // same in every run (routine.h).
    std::vector<double> calibrationWall, calibrationCpu;
    std::vector<KernelEvidence> calibrationEvidence;  // as a point's; may be empty
    // The record bounds a saved run stored, which --png draws with as the run did.
    std::optional<std::array<double, 3>> storedBounds;  // max, min, min non-zero (seconds)

    // The time recorded for a point: the median batch, nanoseconds per sort.
    double recorded(int routine, int size) const;
    // True when the five are all there: the control window's plot can be drawn.
    bool hasTheFive() const;
    // The turns the run timed: each routine at each size once per batch.
    long long turns() const {
        return static_cast<long long>(batches) * static_cast<long long>(sizes.size()) *
               static_cast<long long>(routines.size());
    }
    // The index of the routine of this name; -1 when the run has none.
    int routineIndex(const std::string& name) const;
};

// The record's program facts are this program's: a run this build measured.
void describeThisProgram(RunRecord& record);

// The longest title, terminator included: the control window's title buffer.
constexpr int recordTitleSize = 200;

// The record's title, as the control window makes it, cut to fit recordTitleSize.
std::string recordTitle(const RunRecord& record);

}  // namespace kestrova
