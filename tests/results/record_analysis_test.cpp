// Which routines the analysis says waited, from their CPU and wall times batch by batch.
#include <gtest/gtest.h>

#include "record_analysis.h"

namespace {

using namespace kestrova;

// Three routines at four sizes, one batch each: `a` and `b` sort at 95 % CPU; `tested` has
// the CPU shares given, size by size, with the wall times given.
RunRecord recordWith(const std::vector<double>& wall, const std::vector<double>& share) {
    RunRecord r;
    r.inputs.lower = 100;
    r.inputs.upper = 400;
    r.inputs.points = 4;
    r.inputs.iterations = 1;
    r.sizes = {100, 200, 300, 400};
    r.batches = 1;
    for (int k : {0, 3, 4})
        r.routines.push_back(recordRoutine(builtinRoutines()[k]));
    r.points.assign(3, std::vector<PointRecord>(4));
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t i = 0; i < 2; ++i) {
            r.points[i][k].wall = {100.0 * (k + 1)};
            r.points[i][k].cpu = {95.0 * (k + 1)};
        }
        r.points[2][k].wall = {wall[k]};
        r.points[2][k].cpu = {wall[k] * share[k]};
    }
    return r;
}

TEST(Waited, ARoutineWaitsWhenMostOfItsBatchesDoNotOneBatchThatLostTheProcessor) {
    struct Case {
        const char* name;
        std::vector<double> wall, share;
        bool waited;
    };
    const Case cases[] = {
        {"sleeps in every batch", {100, 200, 300, 400}, {0.1, 0.1, 0.1, 0.1}, true},
        {"sleeps in most batches", {100, 200, 300, 400}, {0.1, 0.95, 0.1, 0.1}, true},
        // Its batches together ran at 15 % CPU: the long one outweighs the other three.
        {"one long batch lost the processor",
         {100, 200, 300, 10000},
         {0.95, 0.95, 0.95, 0.1},
         false},
        {"sorts throughout", {100, 200, 300, 400}, {0.95, 0.95, 0.95, 0.95}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordAnalysis a = analyseRecord(recordWith(c.wall, c.share));
        ASSERT_EQ(a.waited.size(), 3u);
        EXPECT_FALSE(a.waited[0]);
        EXPECT_FALSE(a.waited[1]);
        EXPECT_EQ(a.waited[2], c.waited);
    }
}

}  // namespace
