// One experiment run without any window: the timing of each routine's turn, the recording into a
// SortGraph and the recovery from running out of memory. The control window and kestrova-batch
// are two edges on this one core; the headers included below hold its inputs, keys, memory
// probes and console.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SortGraph.h"
#include "console.h"
#include "inputs.h"
#include "keys.h"
#include "memory.h"
#include "routines.h"

namespace kestrova {

// Set (from a signal handler) to end a run early: the sort call in progress finishes, no further
// sort starts, a count in progress is abandoned, and the size in progress is dropped. Nothing else
// in a run writes it. Defined in the sort library, whose counting twins read it too (sort.h).
extern volatile std::sig_atomic_t interruptRequested;

// How each routine's time at a size is taken.
struct Method {
    // false: the control window's way, one batch of identical copies of the size's prefix.
    // true: every repetition sorts a key file of its own (random keys continue the draws of the
    // key file), over `batches` batches interleaved round-robin over the routines; the median
    // batch is recorded, and CPU time is the thread's instead of the process's.
    bool careful = false;
    int batches = 1;
    // After a size is timed, run the counting twins on fresh copies of its prefix (untimed).
    bool counts = false;
};

// What one size measured, per routine in sort index order; seconds per sort.
struct SizeMeasurement {
    int size = 0;
    std::array<double, routineCount> wall{};  // recorded: the batch's, or the median batch's
    std::array<double, routineCount> cpu{};   // CPU seconds per sort, of the same batch
    std::array<double, routineCount> minWall{}, maxWall{};              // over the batches
    std::array<std::vector<double>, routineCount> batchWall, batchCpu;  // every batch
    std::array<long long, routineCount> counts{};                       // Method::counts
};

// wrongResult: a routine's sorted copy was not its keys in ascending order (kestrova-batch's check).
enum class RunEnd { completed, refused, outOfMemory, interrupted, wrongResult };

// One run. perform() makes the key file and the record, then measures size after size; it keeps
// complete sizes only when memory runs out or an interruption arrives.
class Experiment {
public:
    Experiment(const RunInputs& in, Console& console, const std::vector<int>& gaps,
               Method method = {});
    ~Experiment();
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;

    // Called with the new record before any size is measured. It may take ownership (the control
    // window lists it); when there is no such hook the experiment keeps the record.
    std::function<void(std::unique_ptr<SortGraph>)> adoptRecord;
    // Measures one size; the control window's addData, which reads its repetitions from its own
    // field. Without it, measureSize with the inputs' repetitions.
    std::function<void(SortGraph*, int)> onSize;

    // Refusals are written to the console. The silent guards must have passed.
    RunEnd perform();
    // Times the five routines on the first `size` keys of the key file, reps repetitions each, and
    // records them in `sg`.
    void measureSize(SortGraph* sg, int size, int reps);

    SortGraph* record() const { return record_; }
    // The record when no hook adopted it.
    std::unique_ptr<SortGraph> takeRecord() { return std::move(owned_); }
    const std::vector<SizeMeasurement>& measurements() const { return measurements_; }
    const RunInputs& inputs() const { return in_; }
    const std::vector<int>& sizes() const { return sizes_; }

private:
    struct TurnResult {
        double wall, cpu;  // seconds per sort
    };
    TurnResult timeTurn(int index, int size, int reps, int batch);
    void countSize(SizeMeasurement& m, int size);
    void countOne(int index, double* copy, int size, long long& count) const;
    void stopIfInterrupted() const;

    RunInputs in_;
    Console& console_;
    const std::vector<int>& gaps_;
    Method method_;
    std::vector<int> sizes_;
    SortGraph* record_ = nullptr;
    std::unique_ptr<SortGraph> owned_;
    std::vector<SizeMeasurement> measurements_;
};

}  // namespace kestrova
