// A run that kestrova-batch saved as JSON, read back: this version's files (times in any unit
// Google Benchmark writes) and those of 0.2 (seconds, sort indices).
#pragma once

#include <memory>
#include <string>

#include "SortGraph.h"
#include "report.h"

// Fills `report` with everything the file holds (not the analysis: analyse() remakes it). False
// with a reason, naming the field, when the text is not such a run; every field read is checked
// for its type and range first.
bool readReport(const std::string& text, BatchReport& report, std::string& reason);

// The control window's record of a saved run of the five; null with a reason otherwise.
std::unique_ptr<SortGraph> recordFromJson(const std::string& text, std::string& reason);
