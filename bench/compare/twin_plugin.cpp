// kestrova's own quick sort as a plug-in under a name of its own, for comparisons whose answer is
// known beforehand: two copies under two names have nothing to find between them, and a copy
// built with TWIN_EXTRA = P works on after sorting, in a loop that reads its thread's CPU clock,
// until it has worked P % of the sort's own CPU time again: P % more work at every size, whatever
// the machine, as a slower build does. (A loop on the wall clock would make it P % slower only
// where nothing else wants the processor: preempted while it spins, it would do no work at all.)
#include <kestrova/routine.h>
#include <time.h>

#include "sort.h"

#ifndef TWIN_EXTRA
#define TWIN_EXTRA 0
#endif

namespace {

long long threadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

}  // namespace

void kestrova_sort(double* keys, int n) {
    const long long start = TWIN_EXTRA > 0 ? threadNanoseconds() : 0;
    quickSort(keys, n);
    if (TWIN_EXTRA > 0) {
        const long long sorted = threadNanoseconds();
        const long long until = sorted + (sorted - start) * TWIN_EXTRA / 100;
        while (threadNanoseconds() < until) {
        }
    }
}

const char* kestrova_name() {
    return TWIN_NAME;
}
