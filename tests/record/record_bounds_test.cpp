// The bounds a saved run keeps are the ones the control window's own record of it holds: worked
// out from the record, they must follow the window's recording rule and order exactly.
#include <gtest/gtest.h>

#include "SortGraph.h"
#include "record_bounds.h"
#include "window_record.h"

namespace {

using namespace kestrova;

// The five (in `order`, by sort index) and maybe a plug-in, at as many sizes as `times` has rows;
// times[k][s] is sort index s's time at size k in nanoseconds, the plug-in's 1 ns.
RunRecord recordOf(const std::vector<int>& order, const std::vector<std::vector<double>>& times,
                   bool plugin) {
    RunRecord r;
    r.inputs.lower = 100;
    r.inputs.upper = 100 * static_cast<double>(times.size());
    r.inputs.points = static_cast<int>(times.size());
    r.inputs.iterations = 1;
    r.batches = 1;
    for (std::size_t k = 0; k < times.size(); ++k)
        r.sizes.push_back(100 * static_cast<int>(k + 1));
    for (int s : order)
        r.routines.push_back(recordRoutine(builtinRoutines()[s]));
    if (plugin) r.routines.push_back(recordRoutine("someSort"));
    r.points.assign(r.routines.size(), std::vector<PointRecord>(times.size()));
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        for (std::size_t k = 0; k < times.size(); ++k) {
            const int s = r.routines[i].sortIndex;
            const double t = s >= 0 ? times[k][s] : 1.0;
            r.points[i][k].wall = {t};
            r.points[i][k].cpu = {t};
        }
    }
    return r;
}

TEST(RecordBounds, AreTheWindowRecordsBoundsWhateverTheOrderOfTimesAndRoutines) {
    const std::vector<int> inOrder = {0, 1, 2, 3, 4}, reversed = {4, 3, 2, 1, 0};
    struct Case {
        const char* name;
        std::vector<int> order;
        std::vector<std::vector<double>> times;
        bool plugin;
        std::optional<std::array<double, 3>> stored;
    };
    const Case cases[] = {
        {"rising times",
         inOrder,
         {{1e3, 2e3, 3e3, 4e3, 5e3}, {6e3, 7e3, 8e3, 9e3, 1e4}},
         false,
         {}},
        // Each time moves one bound at most, so the falling run leaves min non-zero untouched.
        {"falling times",
         inOrder,
         {{5e3, 4e3, 3e3, 2e3, 1e3}, {9e2, 8e2, 7e2, 6e2, 5e2}},
         false,
         {}},
        {"zero times", inOrder, {{0, 2e3, 0, 4e3, 3e3}, {0, 0, 1e3, 5e3, 2e3}}, false, {}},
        {"routines listed out of sort index order",
         reversed,
         {{3e3, 1e3, 5e3, 2e3, 4e3}, {2e3, 6e3, 1e3, 7e3, 3e3}},
         false,
         {}},
        {"a plug-in beside the five", inOrder, {{1e3, 2e3, 3e3, 4e3, 5e3}}, true, {}},
        {"sound stored bounds",
         inOrder,
         {{1e3, 2e3, 3e3, 4e3, 5e3}},
         false,
         std::array<double, 3>{9.0, 0.0, 1e-7}},
        {"inverted stored bounds",
         inOrder,
         {{1e3, 2e3, 3e3, 4e3, 5e3}},
         false,
         std::array<double, 3>{1e-7, 9.0, 1e-7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord r = recordOf(c.order, c.times, c.plugin);
        r.storedBounds = c.stored;
        const std::optional<RecordBounds> bounds = recordBounds(r);
        const std::unique_ptr<SortGraph> window = windowRecord(r);
        ASSERT_TRUE(bounds.has_value());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(bounds->max, window->maxTime);
        EXPECT_EQ(bounds->min, window->minTime);
        EXPECT_EQ(bounds->minNonZero, window->minNonZeroTime);
    }
}

TEST(RecordBounds, NoneWithoutTheFive) {
    RunRecord r = recordOf({0, 1, 2, 3}, {{1e3, 2e3, 3e3, 4e3, 5e3}}, true);
    EXPECT_FALSE(recordBounds(r).has_value());
    EXPECT_EQ(windowRecord(r), nullptr);
}

}  // namespace
