// A run as CSV, and the shortest text of a number that reads back as the same double.
#pragma once

#include <string>

#include "record.h"

namespace kestrova {

// size, then per routine its recorded seconds per sort under its name in snake_case (csvColumn),
// then (counts) each counted routine's tally as <column>_count, then (careful) <column>_min and
// <column>_max over the batches. Seconds in shortest round-trip form of the nanoseconds recorded
// times 1e-9, so a replot writes the same bytes; LF line ends.
std::string toCsv(const RunRecord& record);

// Shortest text that reads back as the same double; no locale changes it.
std::string shortest(double value);

}  // namespace kestrova
