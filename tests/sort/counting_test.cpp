// The counting twins: the tallies of the worked examples, and an interruption that abandons them.
#include "sort_support.h"

namespace {

// Shared by every row with no keys and by the empty runs of the merge rows, so those rows read as
// the no-key case.
const Keys none = {};
// Each row names a counting adapter, its input (and a second run for the merges), the sorted
// result, what the input is left holding where that is checked, and the tally. The merge tallies
// follow 4 per left key and 6 per right key: {1, 3} with {2, 4} gives 4·2 + 6·2 = 20, and an empty
// left run with {1, 2} gives 6·2 = 12.
const Example tallies[] = {
    {"insertionSortCount, no key", inPlaceCount<insertionSortCount>, none, {}, none, {}, 0},
    {"insertionSortCount, one key", inPlaceCount<insertionSortCount>, {4}, {}, {4}, {}, 0},
    {"insertionSortCount 2 1", inPlaceCount<insertionSortCount>, {2, 1}, {}, {1, 2}, {}, 3},
    {"insertionSortCount 1 2", inPlaceCount<insertionSortCount>, {1, 2}, {}, {1, 2}, {}, 2},
    {"insertionSortCount 3 2 1", inPlaceCount<insertionSortCount>, {3, 2, 1}, {}, {1, 2, 3}, {}, 7},
    {"insertionSortCount 1 2 3", inPlaceCount<insertionSortCount>, {1, 2, 3}, {}, {1, 2, 3}, {}, 5},
    {"insertionSortCount 9..0",
     inPlaceCount<insertionSortCount>,
     nineToZero,
     {},
     zeroToNine,
     {},
     63},
    // The forward scan stops at the first equal key: equal keys change places.
    {"insertionSortCount 0 -0",
     inPlaceCount<insertionSortCount>,
     {0.0, -0.0},
     {},
     {-0.0, 0.0},
     {},
     3},
    {"binaryInsertionSortCount, no key",
     inPlaceCount<binaryInsertionSortCount>,
     none,
     {},
     none,
     {},
     0},
    {"binaryInsertionSortCount, one key",
     inPlaceCount<binaryInsertionSortCount>,
     {4},
     {},
     {4},
     {},
     0},
    {"binaryInsertionSortCount 2 1",
     inPlaceCount<binaryInsertionSortCount>,
     {2, 1},
     {},
     {1, 2},
     {},
     5},
    {"binaryInsertionSortCount 1 2",
     inPlaceCount<binaryInsertionSortCount>,
     {1, 2},
     {},
     {1, 2},
     {},
     3},
    {"binaryInsertionSortCount 3 2 1",
     inPlaceCount<binaryInsertionSortCount>,
     {3, 2, 1},
     {},
     {1, 2, 3},
     {},
     13},
    {"binaryInsertionSortCount 1 2 3",
     inPlaceCount<binaryInsertionSortCount>,
     {1, 2, 3},
     {},
     {1, 2, 3},
     {},
     6},
    {"binaryInsertionSortCount 0 -0",
     inPlaceCount<binaryInsertionSortCount>,
     {0.0, -0.0},
     {},
     {0.0, -0.0},
     {},
     3},
    {"shellSortCount, no key", inPlaceCount<shellSortCountShell>, none, {}, none, {}, 0},
    {"shellSortCount, one key", inPlaceCount<shellSortCountShell>, {4}, {}, {4}, {}, 0},
    {"shellSortCount 3 2 1 (gap 1 only)",
     inPlaceCount<shellSortCountShell>,
     {3, 2, 1},
     {},
     {1, 2, 3},
     {},
     7},
    {"shellSortCount 9..0", inPlaceCount<shellSortCountShell>, nineToZero, {}, zeroToNine, {}, 68},
    {"shellSortCount's gap-4 pass",
     inPlaceCount<shellSortCountGap4>,
     nineToZero,
     {},
     afterGap4,
     {},
     7},
    {"mergeCount of two empty runs", runMergeCount, none, none, none, {}, 0},
    {"mergeCount interleaved runs", runMergeCount, {1, 3}, {2, 4}, {1, 2, 3, 4}, {}, 20},
    {"mergeCount right run first", runMergeCount, {3, 4}, {1, 2}, {1, 2, 3, 4}, {}, 20},
    {"mergeCount of an empty left run", runMergeCount, none, {1, 2}, {1, 2}, {}, 12},
    {"mergeSortCount, no key", runMergeSortCount, none, {}, none, none, 0},
    {"mergeSortCount, one key (its copy)", runMergeSortCount, {4}, {}, {4}, Keys{4}, 1},
    {"mergeSortCount 3 2 1", runMergeSortCount, {3, 2, 1}, {}, {1, 2, 3}, Keys{1, 2, 3}, 10},
    {"mergeSortCount 6..1",
     runMergeSortCount,
     {6, 5, 4, 3, 2, 1},
     {},
     {1, 2, 3, 4, 5, 6},
     Keys{4, 5, 6, 1, 2, 3},
     50},
    {"quickSortCount, no key", inPlaceCount<quickSortCount>, none, {}, none, {}, 0},
    {"quickSortCount, one key", inPlaceCount<quickSortCount>, {4}, {}, {4}, {}, 0},
    // 4 of the 18 are for moving the middle key 3 to the front.
    {"quickSortCount 1 2 3 4",
     inPlaceCount<quickSortCount>,
     {1, 2, 3, 4},
     {},
     {1, 2, 3, 4},
     {},
     18},
    {"quickSortCount 4 3 2 1",
     inPlaceCount<quickSortCount>,
     {4, 3, 2, 1},
     {},
     {1, 2, 3, 4},
     {},
     22},
    {"quickSortCount four equal keys",
     inPlaceCount<quickSortCount>,
     {2, 2, 2, 2},
     {},
     {2, 2, 2, 2},
     {},
     15},
    {"quickSortCount 3 2 1 (insertionSortCount)",
     inPlaceCount<quickSortCount>,
     {3, 2, 1},
     {},
     {1, 2, 3},
     {},
     7},
    {"quickSortCount 5 1 1 1",
     inPlaceCount<quickSortCount>,
     {5, 1, 1, 1},
     {},
     {1, 1, 1, 5},
     {},
     18},
};

// checkExamples walks the whole table and checks each row's result, left-behind keys and tally.
TEST(SortCountRoutines, AddTheTalliesOfTheWorkedExamples) {
    checkExamples(std::begin(tallies), std::end(tallies));
}

// The flag is raised before the call, so the test shows that each twin looks at it during its work
// rather than only at the end.
TEST(CountingTwins, AnInterruptionAbandonsEachAtItsNextStep) {
    // At a size where a twin counts for hours, an interruption must still end it at once; the
    // timed routines never look (sort.h).
    constexpr int size = 100000;
    // One row per counting twin, each called through the same three-argument signature.
    struct Case {
        const char* name;
        void (*count)(double*, int, long long&);
    };
    // Insertion sort, binary insertion sort and quick sort already have that signature; Shell sort
    // and merge sort are wrapped in captureless lambdas so they convert to the plain function
    // pointer.
    const Case cases[] = {
        {"insertion sort", insertionSortCount},
        {"binary insertion sort", binaryInsertionSortCount},
        {"Shell sort",
         [](double* a, int n, long long& c) {
             // The gaps run 1, 4, 13, 40, 121, 364, 1093, each three times the last plus one.
             // Being static, the vector is built once and needs no capture.
             static const std::vector<int> gaps{1093, 364, 121, 40, 13, 4, 1};
             // The wrapper passes the gaps and forwards the same tally, so the count it leaves is
             // the one checked below.
             shellSortCount(a, n, gaps, c);
         }},
        {"merge sort", [](double* a, int n, long long& c) { delete[] mergeSortCount(a, n, c); }},
        {"quick sort", quickSortCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys run from size down to 1. Reversed keys are the slowest order for insertion
        // sort, so a twin that ignored the flag would run far longer.
        std::vector<double> keys(size);
        for (int i = 0; i < size; ++i)
            keys[i] = size - i;
        long long count = 0;
        // Raised before the call, so the twin must stop at its first check.
        kestrova::interruptRequested = 1;
        EXPECT_THROW(c.count(keys.data(), size, count), CountAbandoned);
        // Lowered again whatever happened, because EXPECT_THROW does not leave the loop. A flag
        // left raised would abandon the later cases and the other tests.
        kestrova::interruptRequested = 0;
        // A tally below the key count shows the twin stopped before finishing even one pass over
        // 100000 keys.
        EXPECT_LT(count, size) << "abandoned before its first pass was through";
    }
}

}  // namespace
