// No routine reads or writes outside its keys, and quickSort's recursion fits a small stack.
#include <pthread.h>

#include <numeric>

#include "sort_support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Bounds: no routine reads or writes outside its keys.

void mergeSortDiscardingResult(double* array, int size) {
    delete[] mergeSort(array, size);
}
void mergeSortCountDiscardingResult(double* array, int size) {
    long long count = 0;
    delete[] mergeSortCount(array, size, count);
}
template <void (*Sort)(double*, int, long long&)>
void discardingCount(double* array, int size) {
    long long count = 0;
    Sort(array, size, count);
}

struct InPlaceRoutine {
    const char* name;
    void (*sort)(double*, int);
};
const InPlaceRoutine inPlaceRoutines[] = {
    {"insertionSort", insertionSort},
    {"binaryInsertionSort", binaryInsertionSort},
    {"shellSort", shellSortShell},
    {"mergeSort", mergeSortDiscardingResult},
    {"quickSort", quickSort},
    {"insertionSortCount", discardingCount<insertionSortCount>},
    {"binaryInsertionSortCount", discardingCount<binaryInsertionSortCount>},
    {"shellSortCount", discardingCount<shellSortCountShell>},
    {"mergeSortCount", mergeSortCountDiscardingResult},
    {"quickSortCount", discardingCount<quickSortCount>},
};

TEST(SortRoutines, TouchNothingOutsideTheirKeys) {
    // The guards lure a scan that misses its bound: a greater key below the array keeps a leftward
    // scan going, a smaller key above it a rightward one.
    const double below = 1e9;
    const double above = -1e9;
    const Keys cases[] = {{5, 1, 1, 1}, {1, 1, 1, 5}, {1, 5, 5, 5}, {3, 2, 1}, {4}, nineToZero};
    for (const InPlaceRoutine& routine : inPlaceRoutines) {
        SCOPED_TRACE(routine.name);
        routine.sort(nullptr, 0);  // no key: not even the pointer is read through
        for (const Keys& keys : cases) {
            SCOPED_TRACE(show(keys));
            Keys guarded = {below};
            guarded.insert(guarded.end(), keys.begin(), keys.end());
            guarded.push_back(above);
            routine.sort(guarded.data() + 1, sizeOf(keys));
            EXPECT_EQ(guarded.front(), below);
            EXPECT_EQ(guarded.back(), above);
        }
    }
    delete[] merge(nullptr, nullptr, 0, 0);
    long long count = 0;
    delete[] mergeCount(nullptr, nullptr, 0, 0, count);
    EXPECT_EQ(count, 0);
}

// ---------------------------------------------------------------------------------------------
// Depth: reversed keys drive the left pieces ~size/4 deep and equal keys ~size deep; with
// recursion into the smaller piece both fit a small stack.

struct DepthJob {
    void (*sort)(double*, int);
    Keys* keys;
};

void* runDepthJob(void* argument) {
    DepthJob* job = static_cast<DepthJob*>(argument);
    job->sort(job->keys->data(), sizeOf(*job->keys));
    return nullptr;
}

// Sorts on a thread with a 256 KiB stack; an unbounded recursion would crash the test there.
void sortOnSmallStack(void (*sort)(double*, int), Keys& keys) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    DepthJob job{sort, &keys};
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, runDepthJob, &job), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

TEST(QuickSort, DepthStaysBoundedOnReversedAndEqualKeys) {
    struct Case {
        const char* name;
        void (*sort)(double*, int);
        int size;
        bool equal;
    };
    const Case cases[] = {
        {"quickSort, reversed", quickSort, 80000, false},
        {"quickSort, equal", quickSort, 30000, true},
        {"quickSortCount, reversed", discardingCount<quickSortCount>, 80000, false},
        {"quickSortCount, equal", discardingCount<quickSortCount>, 30000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys keys(c.size, 1.0);
        if (!c.equal) std::iota(keys.rbegin(), keys.rend(), 1.0);
        Keys expected = keys;
        std::sort(expected.begin(), expected.end());
        sortOnSmallStack(c.sort, keys);
        EXPECT_TRUE(keys == expected);
    }
}

}  // namespace
