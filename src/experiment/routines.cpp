/*
 * Defines the five routine names in sort index order and Shell sort's gap list, which is built
 * once on first use and shared by reference.
 */
#include "routines.h"

namespace kestrova {

const std::array<const char*, routineCount> routineNames = {"insertionSort", "binaryInsertionSort",
                                                            "shellSort", "mergeSort", "quickSort"};

const std::vector<int>& shellGaps() {
    static const std::vector<int> gaps{1093, 364, 121, 40, 13, 4, 1};
    return gaps;
}

}  // namespace kestrova
