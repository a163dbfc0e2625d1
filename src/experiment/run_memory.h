// The memory a run holds at its peak, estimated before it starts so that a run that cannot fit
// is refused instead of failing halfway.
#pragma once

#include <cstddef>

namespace kestrova {

// What a run holds, as far as its memory goes.
struct RunFootprint {
    double keyFileKeys = 0;      // trunc("File Upper Bound"): the key file's length
    int largestSize = 0;         // the largest sampled size
    double reps = 1;             // copies per turn, all held at once
    bool mergeSort = true;       // merge sort's results are held beside its copies
    bool perSizeKeys = false;    // an order made per size holds that size's keys beside the file
    double guardedRoutines = 0;  // plug-ins: each keeps its own copies, between guard pages
    // Processes that each make the key file: with plug-ins, the five's worker and one per plug-in.
    double keyFiles = 1;
    double points = 0;         // sizes x routines the record keeps
    double sizes = 0;          // sampled sizes
    double bytesPerPoint = 0;  // what the record keeps per point
};

// Bytes at the peak: the key file, one turn's copies and merge sort's results and working memory,
// a size's own keys, and the record.
double runMemoryEstimate(const RunFootprint& footprint);

// The control window's run of these raw inputs: five routines, one time per point kept in vectors
// that grow by doubling. Expects inputs that rangeRefusal accepts, upper > lower and
// iterations >= 1.
double windowMemoryEstimate(double lower, double upper, double points, double iterations);

}  // namespace kestrova
