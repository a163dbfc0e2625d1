// The five timed routines of one placed copy of src/sort/sort.cpp, as layout_check finds them.
#pragma once

#include <vector>

// One copy of the routines: where it came from, and its functions. A library made by
// bench/CMakeLists.txt hands one out through kestrova_layout_routines; the copy linked into
// layout_check itself is the program's own (libkestrova_sort.a).
struct LayoutRoutines {
    const char* variant;  // the flags the copy was compiled with: "unaligned", "aligned", ...
    int padding;          // bytes of code linked in front of it, after a 64-byte boundary
    void (*insertionSort)(double*, int);
    void (*binaryInsertionSort)(double*, int);
    void (*shellSort)(double*, int, const std::vector<int>&);
    double* (*mergeSort)(double*, int);
    void (*quickSort)(double*, int);
};

// The one symbol a placed library exports, kestrova_layout_routines (its routines are hidden, so
// that their calls to one another stay direct, as in the program).
using LayoutEntry = const LayoutRoutines* (*)();
