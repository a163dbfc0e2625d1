// Verdicts over a run's sizes: which sizes are tested, Holm's correction across them, and the
// bound a gate fails on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "size_verdicts.h"

namespace {

using namespace kestrova;
using Batches = std::vector<double>;

const Batches nine = {100, 103, 98, 101, 104, 99, 102, 97, 100.5};

Batches scaled(const Batches& times, double factor) {
    Batches result;
    for (double t : times)
        result.push_back(t * factor);
    return result;
}

TEST(SizeVerdicts, OnlySizesWithEnoughBatchesAreTestedAndCorrectedTogether) {
    // Size 0: b a fifth slower in every batch. Size 1: the same batches. Size 2: four batches a
    // side, too few for a test. Size 3: b a fifth faster.
    const std::vector<Batches> a = {nine, nine, {1, 2, 3, 4}, nine};
    const std::vector<Batches> b = {scaled(nine, 1.2), nine, {5, 6, 7, 8}, scaled(nine, 1 / 1.2)};
    const std::vector<SizeVerdict> v = verdictsAcrossSizes(a, b);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].verdict, Verdict::slower);
    EXPECT_NEAR(v[0].ratio.ratio, 1.2, 1e-12);
    EXPECT_EQ(v[1].verdict, Verdict::alike);
    EXPECT_EQ(v[2].verdict, Verdict::untested);
    EXPECT_EQ(v[2].adjustedP, 1) << "an untested size takes no part in the correction";
    EXPECT_EQ(v[3].verdict, Verdict::faster);
    // Three sizes tested: the smallest p is multiplied by 3.
    EXPECT_NEAR(v[0].adjustedP, 3 * v[0].ratio.p, 1e-15);
}

TEST(SizeVerdicts, ASizeThatPassesAloneFailsAmongMany) {
    // b's batches interleave with a's but lie mostly above them: p about 0.01 alone, which a
    // correction over 13 sizes of no difference does not let through.
    const Batches b = {101.5, 104.5, 103.5, 105, 102.5, 106, 100.8, 104.2, 103};
    EXPECT_EQ(verdictsAcrossSizes({nine}, {b})[0].verdict, Verdict::slower);
    std::vector<Batches> as(13, nine), bs(13, nine);
    bs[0] = b;
    EXPECT_EQ(verdictsAcrossSizes(as, bs)[0].verdict, Verdict::alike);
}

TEST(SizeVerdicts, AGateCountsAChangeOnlyWhenItsWholeIntervalIsBeyondTheBound) {
    struct Case {
        const char* name;
        Verdict verdict;
        double ratio, low, high;
        bool slowerBeyond5, fasterBeyond5;
    };
    const Case cases[] = {
        {"8 % slower, interval 6-10 %", Verdict::slower, 1.08, 1.06, 1.10, true, false},
        {"8 % slower, interval 2-14 %", Verdict::slower, 1.08, 1.02, 1.14, false, false},
        {"a wide estimate the test does not find", Verdict::alike, 1.3, 0.9, 1.8, false, false},
        // a takes 10 % longer than b where b / a = 1 / 1.1; the interval's end nearest to 1
        // (1 / 1.07) still leaves a 7 % longer.
        {"faster by 10 %, a takes 7-13 % longer", Verdict::faster, 1 / 1.1, 1 / 1.13, 1 / 1.07,
         false, true},
        {"faster, but 1.04 at the near end", Verdict::faster, 1 / 1.1, 1 / 1.13, 1 / 1.04, false,
         false},
        {"untested", Verdict::untested, 2, 2, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizeVerdict v;
        v.verdict = c.verdict;
        v.ratio.ratio = c.ratio;
        v.ratio.low = c.low;
        v.ratio.high = c.high;
        EXPECT_EQ(changedBeyond(v, 5, true), c.slowerBeyond5);
        EXPECT_EQ(changedBeyond(v, 5, false), c.fasterBeyond5);
    }
}

}  // namespace

namespace {

// A time of 0, a NaN or a negative in a saved run: that batch is left out and counted, and the
// size is still judged by the batches that are times.
TEST(SizeVerdicts, ATimeThatCannotBeATimeIsLeftOutNotAllowedToHideAChange) {
    struct Case {
        const char* name;
        double bad;
    };
    const Case cases[] = {{"zero", 0}, {"not a number", std::nan("")}, {"negative", -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batches a = nine;
        a[3] = c.bad;
        const std::vector<SizeVerdict> v =
            verdictsAcrossSizes({a, nine}, {scaled(nine, 2), scaled(nine, 2)});
        for (const SizeVerdict& size : v) {
            EXPECT_EQ(size.verdict, Verdict::slower);
            EXPECT_TRUE(std::isfinite(size.ratio.ratio));
            EXPECT_TRUE(changedBeyond(size, 50, true));
        }
        EXPECT_EQ(v[0].leftOut, 1);
        EXPECT_EQ(v[1].leftOut, 0);
    }
}

// The fewest batches with which the U test can pass Holm's correction at all (the least two-sided
// p of n batches a side, 2 / C(2n, n), against 0.05 over the sizes): below it no size is tested.
TEST(SizeVerdicts, TheBatchesAGateNeedsGrowWithTheSizesItJudges) {
    const struct {
        int sizes, batches;
    } cases[] = {{1, 5}, {6, 5}, {7, 6}, {10, 6}, {23, 6}, {24, 7}, {39, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizes);
        // With that many batches one size of clearly slower times passes the correction; with
        // one fewer (where the least is not the floor of 5) it cannot.
        std::vector<Batches> a(static_cast<std::size_t>(c.sizes)), b(a.size());
        for (int n = 0; n < c.batches; ++n) {
            a[0].push_back(100 + n);
            b[0].push_back(200 + n);
        }
        for (std::size_t k = 1; k < a.size(); ++k) {
            a[k] = nine;
            b[k] = nine;
        }
        EXPECT_EQ(verdictsAcrossSizes(a, b)[0].verdict, Verdict::slower);
        if (c.batches > minVerdictBatches) {
            a[0].pop_back();
            b[0].pop_back();
            EXPECT_EQ(verdictsAcrossSizes(a, b)[0].verdict, Verdict::alike);
        }
    }
}

// Rounds that pair two routines: a slow spell of the machine that lands on both leaves their
// ratio alone, where an unpaired test sees only the spread it adds.
TEST(SizeVerdicts, RoundsThatPairTwoRoutinesTestTheirRatios) {
    // Round i runs at speed `speed[i]`; b takes 3 % longer in every round.
    const Batches speed = {1.0, 1.3, 0.9, 1.2, 1.05, 0.8, 1.25, 1.1, 0.95};
    Batches a, b;
    for (double s : speed) {
        a.push_back(100 * s);
        b.push_back(103 * s);
    }
    EXPECT_EQ(verdictsAcrossSizes({a}, {b})[0].verdict, Verdict::alike);
    const SizeVerdict paired = pairedVerdictsAcrossSizes({a}, {b})[0];
    EXPECT_EQ(paired.verdict, Verdict::slower);
    EXPECT_NEAR(paired.ratio.ratio, 1.03, 1e-9);
    // A round whose time cannot be a time goes whole.
    a[4] = 0;
    EXPECT_EQ(pairedVerdictsAcrossSizes({a}, {b})[0].leftOut, 1);
    // Nine rounds across ten sizes are the fewest that can pass: 2 / 2^9 times 10 is below 5 %.
    EXPECT_EQ(roundsToJudge(10), 9);
    EXPECT_EQ(roundsToJudge(1), 6);
    EXPECT_EQ(roundsToJudge(39), 11);
}

}  // namespace
