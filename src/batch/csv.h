// A run as CSV.
#pragma once

#include <string>

#include "report.h"

// size, then per routine its recorded seconds per sort, then (counts) each counted routine's
// tally as <column>_count, then (careful) <column>_min and <column>_max. Seconds in shortest
// round-trip form of the nanoseconds recorded times 1e-9, so a replot writes the same bytes;
// LF line ends.
std::string toCsv(const BatchReport& report);

// Shortest text that reads back as the same double.
std::string shortest(double value);
