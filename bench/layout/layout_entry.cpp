// The entry point of one placed copy of the sort routines; linked behind sort.cpp, so that it
// does not move them.
#include "layout_routines.h"
#include "sort.h"

extern "C" __attribute__((visibility("default"))) const LayoutRoutines* kestrova_layout_routines() {
    static const LayoutRoutines routines{
        LAYOUT_VARIANT, LAYOUT_PADDING, insertionSort, binaryInsertionSort,
        shellSort,      mergeSort,      quickSort};
    return &routines;
}
