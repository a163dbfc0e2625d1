// Everything a run's files say: the record, each size's measurements, the inputs, the method, the
// machine and the analysis.
#pragma once

#include <array>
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

// A record's times of one routine, by sort index.
const std::vector<double>& timesOf(const SortGraph& sg, int index);
std::vector<double>& timesOf(SortGraph& sg, int index);
