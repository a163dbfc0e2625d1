// The routine table: every entry times the routine it names, counts with its own twin and records
// into its own vector of the window's record; a plug-in is timed through the same turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "SortGraph.h"
#include "keys.h"
#include "routine.h"
#include "sort.h"
#include "turn.h"

namespace {

using namespace kestrova;

// Equal keys, organ pipes and sawtooth runs are where the routines' edge cases lie: each routine,
// timed as a run times it, must sort each order right at the edge sizes of its pieces.
TEST(RoutineTable, EveryTimedTurnSortsEveryOrder) {
    // A plug-in wrapping std::sort is added so that the plug-in path goes through the same Turn as
    // the built-in routines.
    std::vector<Routine> routines = builtinRoutines();
    routines.push_back(
        pluginRoutine("stdSort", [](double* keys, int n) { std::sort(keys, keys + n); }));
    for (KeyOrder order : allKeyOrders) {
        // Sizes 0 to 7 reach the smallest cases of each routine's pieces, and 1001 is an odd size.
        for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 100, 1001}) {
            std::vector<double> input(n);
            fillKeys(order, input.data(), n, 1000, 3);
            std::vector<double> reference = input;
            std::sort(reference.begin(), reference.end());
            for (const Routine& routine : routines) {
                SCOPED_TRACE(std::string(keyOrderName(order)) + " " + routine.name + " n " +
                             std::to_string(n));
                // The turn holds two copies; both are filled through allocate, sorted by time, and
                // each is checked on its own through sorted.
                Turn turn(routine, 2);
                for (int r = 0; r < 2; ++r)
                    std::copy(input.begin(), input.end(), turn.allocate(r, n));
                turn.time(n, shellGaps(), CLOCK_THREAD_CPUTIME_ID);
                for (int r = 0; r < 2; ++r)
                    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), turn.sorted(r)));
            }
        }
    }
}

TEST(RoutineTable, EachEntryCountsWithItsTwinAndRecordsIntoItsVector) {
    const std::vector<BuiltinRoutine>& table = builtinTable();
    // Exactly five entries, in the order of the five twins below: insertion, binary insertion,
    // Shell, merge and quick.
    ASSERT_EQ(table.size(), 5u);
    std::vector<double> keys(300);
    fillKeys(KeyOrder::random, keys.data(), 300, 300, 11);
    const std::vector<long long> twins = [&] {
        std::vector<long long> counts(5, 0);
        std::vector<double> k = keys;
        insertionSortCount(k.data(), 300, counts[0]);
        k = keys;
        binaryInsertionSortCount(k.data(), 300, counts[1]);
        k = keys;
        shellSortCount(k.data(), 300, shellGaps(), counts[2]);
        k = keys;
        // mergeSortCount returns a new[] array, which the caller deletes here.
        delete[] mergeSortCount(k.data(), 300, counts[3]);
        k = keys;
        quickSortCount(k.data(), 300, counts[4]);
        return counts;
    }();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        std::vector<double> k = keys;
        long long count = 0;
        // Each entry's count, run on the same keys, has to equal its twin's count.
        table[i].count(k.data(), 300, shellGaps(), count);
        EXPECT_EQ(count, twins[i]);

        SortGraph sg(nullptr);
        (sg.*table[i].add)(0.25);
        const std::vector<double>* vectors[] = {&sg.isTimes, &sg.bisTimes, &sg.ssTimes, &sg.msTimes,
                                                &sg.qsTimes};
        for (std::size_t v = 0; v < 5; ++v)
            EXPECT_EQ(vectors[v]->size(), v == i ? 1u : 0u) << "vector " << v;
    }
}

TEST(RoutineTable, NamesAreDistinctAndReadBack) {
    std::set<std::string> names, columns, labels;
    for (const Routine& r : builtinRoutines()) {
        names.insert(r.name);
        columns.insert(r.column);
        labels.insert(r.label);
        EXPECT_EQ(builtinIndex(r.name), r.sortIndex);
        ASSERT_NE(r.builtin(), nullptr);
        EXPECT_EQ(r.builtin()->name, r.name);
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(columns.size(), 5u);
    EXPECT_EQ(labels.size(), 5u);
    EXPECT_EQ(builtinIndex("heapSort"), -1);
    // Lookup goes by the routine's name and not its column, so the snake-case spelling quick_sort
    // is not found.
    EXPECT_EQ(builtinIndex("quick_sort"), -1) << "files name routines as the JSON does";
    const Routine plugin = pluginRoutine("heapSort", nullptr);
    EXPECT_EQ(plugin.builtin(), nullptr);
    // A plug-in's column is its name exactly as given, not passed through csvColumn.
    EXPECT_EQ(plugin.column, "heapSort");
}

}  // namespace
