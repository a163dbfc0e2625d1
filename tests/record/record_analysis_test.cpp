// Which routines the analysis says waited, from their CPU and wall times batch by batch and the
// kernel's evidence, and which time its conclusions rest on where other work disturbed a point.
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

// A CPU-bound routine that two other programs on its processor left a third of the time: the
// clocks alone cannot tell it from one that sleeps, the kernel's run queue can.
TEST(Waited, ARoutinePreemptedByOtherProgramsIsNotSaidToWaitWhenTheKernelSaysWhy) {
    RunRecord r = recordWith({300e3, 600e3, 900e3, 1200e3}, {1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3});
    EXPECT_TRUE(analyseRecord(r).waited[2]) << "the clocks alone take it for waiting";
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        for (PointRecord& p : r.points[i]) {
            KernelEvidence e;
            e.voluntarySwitches = 0;
            e.runQueueNs = i == 2 ? p.wall[0] - p.cpu[0] : 0;
            p.evidence = {e};
        }
    }
    const RecordAnalysis a = analyseRecord(r);
    EXPECT_FALSE(a.waited[2]);
    EXPECT_TRUE(a.fromKernel);
    EXPECT_EQ(a.disturbedPoints[2], 4);
    EXPECT_TRUE(a.fitFromCpu[2]) << "its growth rests on its time on the processor";
    // Its two thirds, and the others' 5 % that no sleep explains: the machine's.
    EXPECT_NEAR(a.lostShare, (2e6 + 2 * 50) / (3e6 + 2 * 1000), 1e-9);
}

// Nine batches of two routines at two sizes: `other` as fast as `base` on the processor, but at
// size 1 two programs beside it took two thirds of its wall time in most batches.
RunRecord disturbedPair() {
    RunRecord r;
    r.inputs.lower = 1000;
    r.inputs.upper = 2000;
    r.inputs.points = 2;
    r.inputs.iterations = 1;
    r.careful = true;
    r.sizes = {1000, 2000};
    r.batches = 9;
    r.batchesAsked = 9;
    for (int k : {3, 4})
        r.routines.push_back(recordRoutine(builtinRoutines()[k]));
    r.points.assign(2, std::vector<PointRecord>(2));
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t k = 0; k < 2; ++k) {
            PointRecord& p = r.points[i][k];
            for (int b = 0; b < 9; ++b) {
                const double cpu =
                    1e6 * (k + 1) * (1 + 0.003 * ((b * 7 + static_cast<int>(i)) % 9));
                const bool busy = i == 1 && k == 1 && b % 4 != 0;
                KernelEvidence e;
                e.voluntarySwitches = 0;
                e.runQueueNs = busy ? 2 * cpu : 0;
                p.cpu.push_back(cpu);
                p.wall.push_back(cpu + e.runQueueNs);
                p.evidence.push_back(e);
            }
        }
    }
    return r;
}

TEST(Verdicts, WhereOtherWorkDisturbedAPointTheTestComparesTimeOnTheProcessor) {
    const RecordAnalysis a = analyseRecord(disturbedPair(), 0);
    ASSERT_EQ(a.pairs.size(), 1u);
    const std::vector<SizeVerdict>& v = a.pairs[0].sizes;
    EXPECT_FALSE(v[0].onProcessor);
    // The wall times say three times as slow; the processor says the two are alike.
    EXPECT_TRUE(a.quality[1][1].disturbed);
    EXPECT_TRUE(v[1].onProcessor);
    EXPECT_EQ(v[1].verdict, Verdict::alike);
    EXPECT_EQ(a.relative[1][1].verdict, Verdict::alike);
    EXPECT_TRUE(a.relative[1][1].onProcessor);
}

// One routine at one size whose last four of nine batches ran 30 % slower, with the rounds'
// calibration turns slow too or not, and those batches preempted by other work or not.
RunRecord twoSpeeds(bool slowCalibration, bool preempted) {
    RunRecord r;
    r.inputs.lower = 1000;
    r.inputs.upper = 1000;
    r.inputs.points = 1;
    r.inputs.iterations = 1;
    r.careful = true;
    r.sizes = {1000};
    r.batches = 9;
    r.batchesAsked = 9;
    r.routines.push_back(recordRoutine(builtinRoutines()[4]));
    r.points.assign(1, std::vector<PointRecord>(1));
    PointRecord& p = r.points[0][0];
    for (int b = 0; b < 9; ++b) {
        const bool slow = b >= 5;
        const double own = 1e6 * (1 + 0.001 * b);
        KernelEvidence e;
        e.voluntarySwitches = 0;
        e.runQueueNs = slow && preempted ? 0.3 * own : 0;
        p.wall.push_back(slow ? 1.3 * own : own);
        p.cpu.push_back(slow && !preempted ? 1.3 * own : own);
        p.evidence.push_back(e);
        r.calibrationWall.push_back(slow && slowCalibration ? 1.3e6 : 1e6);
        r.calibrationCpu.push_back(r.calibrationWall.back());
        KernelEvidence quiet;
        quiet.voluntarySwitches = 0;
        quiet.runQueueNs = 0;
        r.calibrationEvidence.push_back(quiet);
    }
    return r;
}

TEST(SpeedStates, TheirCauseIsNamedFromTheRunsOwnEvidence) {
    const struct {
        const char* name;
        bool slowCalibration, preempted;
        SpeedCause cause;
    } cases[] = {
        {"the calibration turns slowed too", true, false, SpeedCause::machine},
        {"the slow batches lost the processor", false, true, SpeedCause::otherWork},
        {"neither", false, false, SpeedCause::notTheMachine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordAnalysis a = analyseRecord(twoSpeeds(c.slowCalibration, c.preempted));
        ASSERT_EQ(a.twoSpeedPoints, 1);
        EXPECT_EQ(a.speedCause, c.cause);
        EXPECT_EQ(a.slowBatches, 4);
    }
}

}  // namespace
