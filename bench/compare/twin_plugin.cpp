// kestrova's own quick sort as a plug-in under a name of its own, for comparisons whose answer is
// known beforehand: two copies under two names have nothing to find between them, and a copy
// built with TWIN_EXTRA = P works on after sorting, in a loop that reads the clock, until P % of
// the sort's own time has passed again: P % more time at every size, whatever the machine.
#include <kestrova/routine.h>

#include <chrono>

#include "sort.h"

#ifndef TWIN_EXTRA
#define TWIN_EXTRA 0
#endif

void kestrova_sort(double* keys, int n) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    quickSort(keys, n);
    if (TWIN_EXTRA > 0) {
        const Clock::time_point sorted = Clock::now();
        const Clock::time_point until = sorted + (sorted - start) * TWIN_EXTRA / 100;
        while (Clock::now() < until) {
        }
    }
}

const char* kestrova_name() {
    return TWIN_NAME;
}
