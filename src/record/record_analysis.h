// What a run record's measurements say: each point's aggregates and its own evidence (batches
// other work interrupted, the differences it can resolve, two speed states), each routine's
// growth (from CPU time where other work disturbed its wall times), the run's disturbed share,
// and, for careful runs, which routine is faster than which at each size by a test.
#pragma once

#include <string>
#include <vector>

#include "fit.h"
#include "point_quality.h"
#include "record.h"
#include "size_verdicts.h"
#include "statistics.h"

namespace kestrova {

// Most routines whose every pair is compared; beyond it, only neighbours in the order of their
// times, so that the cost stays linear in routines x sizes.
constexpr std::size_t allPairsUpTo = 16;

// Why a run's points fell into two speed states, as its own evidence says.
enum class SpeedCause {
    unknown,        // no calibration turns to tell, and no evidence of other work either
    machine,        // the calibration turns of those rounds were slow too
    otherWork,      // the slower batches lost the processor to other work
    notTheMachine,  // the calibration turns of those rounds were not slower, nor other work seen
};

struct RecordAnalysis {
    std::vector<std::vector<Aggregates>> stats;      // [routine][size], nanoseconds
    std::vector<std::vector<PointQuality>> quality;  // [routine][size]
    std::vector<GrowthFit> timeFits, countFits;      // per routine
    // Per routine: its wall times were disturbed at some point, so its time verdict comes from
    // the medians of its CPU times instead (which other work does not lengthen).
    std::vector<bool> fitFromCpu;
    std::vector<int> disturbedPoints;  // per routine
    // Per routine, disturbed points most of whose batches shared the processor with threads left
    // running in the measuring process (by a routine's turns: RecordRoutine::threadsLeft).
    std::vector<int> otherThreadPoints;
    // Every point was judged by the kernel's evidence, not by the clocks' difference alone.
    bool fromKernel = true;
    // Per routine, what happened to its batches: how many waited for a processor (other work,
    // interrupts, a hypervisor) beyond the margin, shared it with threads left running, and
    // spent most of their time asleep of their own accord.
    struct Causes {
        int batches = 0, preempted = 0, otherThreads = 0, slept = 0;
    };
    std::vector<Causes> causes;
    // Per pair of routines (first < second, in the record's order), the sizes where their
    // min-max ranges over the batches overlap. Careful runs only; all pairs up to allPairsUpTo
    // routines, neighbours in the order of their times beyond.
    struct Overlap {
        int first, second;
        std::vector<int> sizes;
    };
    std::vector<Overlap> overlaps;
    // Per routine, its CPU time over its wall time in its median batch: well below the other
    // routines', it waited (slept, or waited for threads) rather than sorted.
    std::vector<double> cpuShare;
    // Per routine, true when it waited: a CPU share below half, and below half the run's median.
    std::vector<bool> waited;

    // The run as a whole: the share of its wall time that other work took (wall minus CPU time,
    // where positive, over all wall time, of the routines that did not wait), its points, how
    // many were disturbed, how many fell into two speed states and the usual step between them.
    double lostShare = 0;
    int points = 0, disturbed = 0, twoSpeedPoints = 0;
    double speedStep = 1;
    SpeedCause speedCause = SpeedCause::unknown;
    // Of the batches in the slower speed states: how many, in rounds whose calibration turn was
    // slow too, and disturbed by other work.
    int slowBatches = 0, slowBatchesSlowCalibration = 0, slowBatchesDisturbed = 0;
    int batchesRecorded = 0, batchesPreempted = 0;

    // Careful runs of at least minVerdictBatches batches: each compared pair, the second against
    // the first, at every size (Holm-corrected across the sizes).
    struct Pair {
        int first, second;
        std::vector<SizeVerdict> sizes;
    };
    std::vector<Pair> pairs;
    // Per size, the routine faster than every other there by these tests, or -1.
    std::vector<int> fastest;
    // With a reference routine (--relative-to): every routine against it at every size; the
    // reference's own row holds ratios of 1.
    int reference = -1;
    std::vector<std::vector<SizeVerdict>> relative;  // [routine][size]
    // More than allPairsUpTo routines: the overlaps and the pairs are neighbours only.
    bool neighboursOnly = false;
};

// `reference`: the routine the others are compared with (--relative-to), or -1.
RecordAnalysis analyseRecord(const RunRecord& record, int reference = -1);

// What routine `i`'s batches tell apart at each size where that is known, in percent (3 for
// times 3 % apart), ascending.
std::vector<double> resolutionPercents(const RecordAnalysis& analysis, int routine);

// "faster by 12 % (9–15 %)", "slower by 8 % (3–14 %)" or "cannot be told apart" for b against a,
// read as: the slower one takes that much longer.
std::string verdictPhrase(const SizeVerdict& verdict);

}  // namespace kestrova
