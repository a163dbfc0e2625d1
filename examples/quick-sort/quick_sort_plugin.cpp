// kestrova's own quick sort as a plug-in: the same source as the built-in quickSort, compiled
// with the same optimisation, reached through kestrova/routine.h. Timed beside the built-in, it
// shows what the plug-in path costs (bench/plugin_overhead).
#include <kestrova/routine.h>

#include "sort.h"

void kestrova_sort(double* keys, int n) {
    quickSort(keys, n);
}

const char* kestrova_name() {
    return "quickSortPlugin";
}
