// Google Benchmark's aggregates of a point's batches.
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

}  // namespace kestrova
