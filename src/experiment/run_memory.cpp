// The one estimate of a run's peak memory, for both programs.
#include "run_memory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sizes.h"

namespace kestrova {

namespace {

constexpr double keyBytes = sizeof(double);
// The allocator's bookkeeping per array: it matters for many copies of a tiny file.
constexpr double arrayOverhead = 32.0;
// The five routines of the control window's run.
constexpr double windowRoutines = 5;

}  // namespace

double runMemoryEstimate(const RunFootprint& f) {
    const double copy = keyBytes * f.largestSize + arrayOverhead;
    const double keyFile = keyBytes * f.keyFileKeys + (f.perSizeKeys ? copy : 0.0);
    // During merge sort's turn the copies and the results it has returned are held together,
    // and the call in progress holds up to one more file's worth in its halves.
    const double copies = f.reps * (copy + sizeof(double*));
    // A plug-in's copies are its own for the whole run, each rounded up to pages and between
    // two guard pages.
    const double page = 4096.0;
    const double guarded = f.guardedRoutines * f.reps * (copy + 3 * page);
    const double sorting = copies + (f.mergeSort ? copies + copy : 0.0) + guarded;
    const double record = f.points * f.bytesPerPoint + f.sizes * sizeof(int);
    return f.keyFiles * keyFile + sorting + record;
}

double windowMemoryEstimate(double lower, double upper, double points, double iterations) {
    RunFootprint f;
    f.keyFileKeys = std::trunc(upper);
    f.largestSize = largestSampledSize(lower, upper, points);
    f.reps = std::trunc(iterations);
    f.sizes = std::max(0.0, std::trunc(points));
    f.points = f.sizes * windowRoutines;
    // A time per point and the size per point, in vectors that may have doubled.
    f.bytesPerPoint = 2.0 * (keyBytes + sizeof(std::uint32_t) / windowRoutines);
    return runMemoryEstimate(f);
}

}  // namespace kestrova
