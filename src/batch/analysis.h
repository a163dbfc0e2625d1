// What a run's measurements say: each point's aggregates, growth verdicts and overlapping ranges.
#pragma once

#include "report.h"

void analyse(BatchReport& report);

// The standard error of log(median) of a point's batches: the batches' spread on the log scale
// over the square root of their number, times 1.2533 (a median's efficiency); 0 for one batch.
double medianLogError(const std::vector<double>& batches);
