// Merge sort that runs out of memory at any of its allocations throws std::bad_alloc and leaves no
// block behind. The global operator new of this program counts every block and its bytes, and
// fails one chosen allocation on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "failing_new.h"
#include "sort.h"

using failingNew::failAt;
using failingNew::liveBytes;
using failingNew::made;

namespace {

double* mergeSortCounting(double* array, int size) {
    long long count = 0;
    return mergeSortCount(array, size, count);
}

// One call on a fresh copy of `keys`; the work array is made before the allocations are counted.
// Returns whether it threw bad_alloc; a result it returns is released.
bool callFailing(double* (*sort)(double*, int), const std::vector<double>& keys,
                 std::vector<double>& work, long fail) {
    work = keys;
    bool threw = false;
    made = 0;
    failAt = fail;
    try {
        delete[] sort(work.data(), static_cast<int>(work.size()));
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    failAt = -1;
    return threw;
}

// Each node of the recursion makes one array: a piece of up to 5 keys its sorted copy, a split
// its merge.
long nodes(int size) {
    return size <= 5 ? 1 : 1 + nodes(size / 2) + nodes(size - size / 2);
}

TEST(MergeSortOutOfMemory, EveryFailedAllocationThrowsAndReleasesTheHalvesAlreadyMade) {
    struct Routine {
        const char* name;
        double* (*sort)(double*, int);
    };
    const Routine routines[] = {{"mergeSort", mergeSort}, {"mergeSortCount", mergeSortCounting}};
    // One leaf (0, 1, 5 keys), the first splits (6, 7) and a deep tree (1000).
    const int sizes[] = {0, 1, 5, 6, 7, 1000};
    for (const Routine& routine : routines) {
        for (const int size : sizes) {
            SCOPED_TRACE(std::string(routine.name) + ", " + std::to_string(size) + " keys");
            std::mt19937 generator(size);
            std::vector<double> keys(size);
            for (double& key : keys)
                key = static_cast<double>(generator() % 32768);
            std::vector<double> work(keys.size());

            const long long before = liveBytes;
            ASSERT_FALSE(callFailing(routine.sort, keys, work, -1));
            const long allocations = made;
            ASSERT_EQ(allocations, nodes(size));
            ASSERT_EQ(liveBytes, before);

            int failures = 0;
            for (long fail = 0; fail < allocations; ++fail) {
                const long long start = liveBytes;
                const bool threw = callFailing(routine.sort, keys, work, fail);
                const long long left = liveBytes - start;
                if (!threw || left != 0) {
                    ADD_FAILURE() << "failing allocation " << fail << " of " << allocations
                                  << (threw ? "" : " did not throw bad_alloc") << "; " << left
                                  << " bytes left behind";
                    if (++failures == 3) break;  // the first few tell the story
                }
            }
        }
    }
}

}  // namespace
