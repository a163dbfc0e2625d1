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

// wrongResult: a routine's sorted copy was not its keys in ascending order (kestrova-batch's
// check).
enum class RunEnd { completed, refused, outOfMemory, interrupted, wrongResult };

// One run. perform() makes the key file and the record, then measures size after size; it keeps
// complete sizes only when memory runs out or an interruption arrives.
class Experiment {
public:
    Experiment(const RunInputs& in, Console& console, const std::vector<int>& gaps);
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
    const RunInputs& inputs() const { return in_; }
    const std::vector<int>& sizes() const { return sizes_; }

private:
    // Seconds per sort of routine `index`'s turn: reps copies of the first `size` keys.
    double timeTurn(int index, int size, int reps);
    void stopIfInterrupted() const;

    RunInputs in_;
    Console& console_;
    const std::vector<int>& gaps_;
    std::vector<int> sizes_;
    SortGraph* record_ = nullptr;
    std::unique_ptr<SortGraph> owned_;
};

}  // namespace kestrova
