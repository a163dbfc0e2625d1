// A run that kestrova-batch saved as JSON, read back: this version's files (times in any unit
// Google Benchmark writes) and those of 0.2 (seconds, sort indices).
#pragma once

#include <string>

#include "record.h"

namespace kestrova {

// Fills `record` with everything the file holds (not the analysis: analyseRecord remakes it).
// False with a reason, naming the field, when the text is not such a run; every field read is
// checked for its type and range first.
bool readRecord(const std::string& text, RunRecord& record, std::string& reason);

}  // namespace kestrova
