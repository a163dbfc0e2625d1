/* A heap sort for kestrova-batch: build it, then time it beside the built-in routines.
 *
 *     cmake -S . -B build && cmake --build build
 *     kestrova-batch --routine build/libheap_sort.so --routines heapSort,quickSort
 *
 * Not stable; n log n on every key order, with no memory beyond the keys. */
#include <kestrova/routine.h>

/* Moves keys[root] down until no child below it is greater: keys[root + 1, end) must already be a
 * max-heap below each of root's children. */
static void siftDown(double* keys, int root, int end) {
    const double key = keys[root];
    for (;;) {
        /* The left child is 2 root + 1; computed in a wider type, since 2 root + 2 can pass the
         * int range when n is near its largest. */
        long child = 2L * root + 1;
        if (child >= end) break;
        if (child + 1 < end && keys[child + 1] > keys[child]) ++child;
        if (!(keys[child] > key)) break;
        keys[root] = keys[child];
        root = (int)child;
    }
    keys[root] = key;
}

void kestrova_sort(double* keys, int n) {
    int end;
    int root;
    if (n < 2) return;
    /* Heapify: sift down every node that has a child, the last one first. */
    for (root = n / 2 - 1; root >= 0; --root)
        siftDown(keys, root, n);
    /* The largest key is at the root: swap it behind the heap, which shrinks by one. */
    for (end = n - 1; end > 0; --end) {
        const double largest = keys[0];
        keys[0] = keys[end];
        keys[end] = largest;
        siftDown(keys, 0, end);
    }
}

/* The name in every output and in --routines. Without this function it would be "heap_sort",
 * from the file's name. */
const char* kestrova_name(void) {
    return "heapSort";
}

/* As legends and tables show it, beside the built-ins' "Quick Sort". */
const char* kestrova_label(void) {
    return "Heap Sort";
}
