// The lines kestrova-batch ends a run with.
#pragma once

#include <string>
#include <vector>

#include "report.h"

// The closing summary: seed, growth per routine (and per count), overlapping ranges.
std::vector<std::string> summaryLines(const BatchReport& report);
