// A point's batches summed up: Google Benchmark's aggregates, and the noise of their median.
#pragma once

#include <vector>

namespace kestrova {

struct Aggregates {
    double median = 0, mean = 0, min = 0, max = 0;
    double stddev = 0;  // sample standard deviation; 0 for one batch
    double cv = 0;      // stddev / mean; 0 when the mean is 0
};

// Of a non-empty list of values.
Aggregates aggregate(const std::vector<double>& values);
double median(std::vector<double> values);

// The standard error of log(median) of a point's batches: the batches' spread on the log scale
// over the square root of their number, times 1.2533 (a median's efficiency); 0 for one batch.
double medianLogError(const std::vector<double>& batches);

}  // namespace kestrova
