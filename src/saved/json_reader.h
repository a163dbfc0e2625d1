// A run that kestrova-batch saved as JSON, read back: this version's files (times in any unit
// Google Benchmark writes) and those of 0.2 (seconds, sort indices).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "record.h"

namespace kestrova {

// Where a saved run's text comes from: puts up to `size` bytes into `buffer` and returns how many;
// 0 at the end of the text (or after a failure, which the source itself keeps).
using TextSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// Fills `record` with everything the text holds (not the analysis: analyseRecord remakes it).
// False with a reason, naming the field, when the text is not such a run; every field read is
// checked for its type and range first, and a run is held to what a run accepts: its inputs as
// rangeRefusal allows them, its routine names as routineNameProblem allows them and none two
// that clash, its times finite in nanoseconds.
//
// The text is read as it comes: each benchmark entry goes into the record as soon as it is
// complete and its text is dropped, so memory grows with the batches, not with the text. The
// members of the top object may come in any order ("benchmarks" before "context", as a tool that
// sorts keys writes them); the entries of one routine come with its sizes in order, as every run
// writes them (an entry's size_index is at most the number of that routine's entries before it).
bool readRecord(const TextSource& source, RunRecord& record, std::string& reason);
// The same for a text held whole.
bool readRecord(const std::string& text, RunRecord& record, std::string& reason);

}  // namespace kestrova
