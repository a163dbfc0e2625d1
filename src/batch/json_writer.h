// A run as JSON in Google Benchmark's layout.
#pragma once

#include <string>

#include "report.h"

// Google Benchmark's JSON layout (context, benchmarks) with kestrova's own fields beside it.
std::string toJson(const BatchReport& report);
