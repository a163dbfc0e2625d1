// A run in the words its figure and its report share: the title, the method line, the keys, and
// how numbers the user typed read back.
#pragma once

#include <string>
#include <vector>

#include "figure.h"
#include "record.h"

namespace kestrova {

// "Time per sort of random keys, 1,000 to 10,000 keys".
std::string runTitle(const RunRecord& record);
// The method, the seed, the date and the processor, on one line. `ratios`: the figure shows
// ratios of times with their intervals, not medians with their ranges.
std::string runSubtitle(const RunRecord& record, bool ratios = false);
// The method alone: "Careful: 9 batches \u00d7 4 sorts per point, median with min\u2013max".
std::string methodWords(const RunRecord& record, bool ratios = false);
// "random keys", "reverse-ordered keys", "the keys of run.keys".
std::string keyWords(const RunRecord& record);
// "1,000 to 10,000 keys".
std::string keyRange(const std::vector<int>& sizes);
// "1 sort", "4 sorts".
std::string sortCount(double iterations);
// A raw input as typed: whole numbers without a point, others in full.
std::string typedNumber(double value);
// True when the points have batches whose min-max ranges can be shown.
bool hasRanges(const RunRecord& record);

// UTF-8 pieces of text.
constexpr const char* middleDot = " \xC2\xB7 ";
constexpr const char* enDash = "\xE2\x80\x93";

}  // namespace kestrova
