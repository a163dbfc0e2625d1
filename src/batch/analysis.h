// What a run's measurements say: growth fits and overlapping ranges.
#pragma once

#include "report.h"

// Fits and overlaps of a report's measurements.
void analyse(BatchReport& report);
