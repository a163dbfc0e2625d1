// A run as CSV.
#pragma once

#include <string>

#include "report.h"

// size, the five times, then the five counts (method.counts), then min and max per routine
// (method.careful). Seconds in shortest round-trip form; LF line ends.
std::string toCsv(const BatchReport& report);

// Shortest text that reads back as the same double.
std::string shortest(double value);
