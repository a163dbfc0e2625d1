// The five timed routines as a run names and orders them.
#pragma once

#include <array>
#include <vector>

namespace kestrova {

constexpr int routineCount = 5;
// The routines in sort index order: the order of timing, of console lines and of a record's times.
extern const std::array<const char*, routineCount> routineNames;  // "insertionSort", ...

// Shell sort's gaps, h -> 3h + 1 from 1 up to 1093, largest first; the final 1 completes the sort.
const std::vector<int>& shellGaps();

}  // namespace kestrova
