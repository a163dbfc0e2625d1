// Ratios of times with their intervals and tests, apart and paired by round.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "time_ratio.h"

namespace {

using namespace kestrova;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Nine rounds on a machine whose speed wanders by a factor of three, a round at a time.
const std::vector<double> wandering = {100, 210, 150, 290, 120, 260, 180, 300, 140};

std::vector<double> scaled(const std::vector<double>& times, double factor) {
    std::vector<double> result;
    for (double t : times)
        result.push_back(t * factor);
    return result;
}

TEST(CompareTimes, TheRatioIsBOverAWithTheTestBesideIt) {
    // b's batches all 1.9 times a's (none equal to one of a's): the log differences are log 1.9
    // plus a set symmetric about 0.
    const TimeRatio slower = compareTimes(wandering, scaled(wandering, 1.9));
    EXPECT_NEAR(slower.ratio, 1.9, 1e-12);
    EXPECT_LT(slower.low, 1.9);
    EXPECT_GT(slower.high, 1.9);
    EXPECT_EQ(slower.testMethod, TestMethod::Exact);
    EXPECT_EQ(slower.intervalMethod, TestMethod::Exact);
    EXPECT_GE(slower.coverage, 0.95);

    const TimeRatio same = compareTimes(wandering, wandering);
    EXPECT_DOUBLE_EQ(same.ratio, 1);
    EXPECT_EQ(same.p, 1);
    EXPECT_LT(same.low, 1);
    EXPECT_GT(same.high, 1);

    // Every batch of b slower than every batch of a: the smallest p and an interval above 1.
    const TimeRatio apart = compareTimes(wandering, scaled(wandering, 4));
    EXPECT_NEAR(apart.p, 2 / 48620.0, 1e-15);
    EXPECT_GT(apart.low, 1);
    const TimeRatio faster = compareTimes(scaled(wandering, 4), wandering);
    EXPECT_NEAR(faster.ratio, 0.25, 1e-12);
    EXPECT_LT(faster.high, 1);
}

// What pairing by round is for: b is 10 % slower in every round, which the rounds' own spread
// hides from a comparison of the batches apart.
TEST(ComparePairedTimes, PairingByRoundSeesWhatTheRoundsSpreadHides) {
    std::vector<double> b;
    for (std::size_t i = 0; i < wandering.size(); ++i)
        b.push_back(wandering[i] * (1.1 + 0.001 * static_cast<double>(i)));
    const TimeRatio apart = compareTimes(wandering, b);
    EXPECT_GT(apart.p, 0.05);
    EXPECT_LT(apart.low, 1);

    const TimeRatio paired = comparePairedTimes(wandering, b);
    EXPECT_NEAR(paired.p, 2 / 512.0, 1e-15) << "the smallest nine rounds can give";
    EXPECT_EQ(paired.testMethod, TestMethod::Exact);
    EXPECT_EQ(paired.intervalMethod, TestMethod::Exact);
    EXPECT_NEAR(paired.ratio, 1.104, 1e-3);
    EXPECT_GT(paired.low, 1.1);
    EXPECT_LT(paired.high, 1.108);

    const TimeRatio same = comparePairedTimes(wandering, wandering);
    EXPECT_EQ(same.ratio, 1);
    EXPECT_EQ(same.p, 1);
    EXPECT_EQ(same.low, 1) << "every round equal: nothing but 1";
    EXPECT_EQ(same.high, 1);
}

TEST(CompareTimes, TimesThatAreNotPositiveAndFiniteCompareNothing) {
    struct Case {
        const char* name;
        std::vector<double> a, b;
    };
    const Case cases[] = {
        {"a empty", {}, {1, 2}},
        {"b empty", {1, 2}, {}},
        {"a zero time", {0, 1}, {1, 2}},
        {"negative time", {1, 2}, {-1, 2}},
        {"not a number", {1, nan}, {1, 2}},
        {"infinite", {1, 2}, {inf, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const TimeRatio& r : {compareTimes(c.a, c.b), comparePairedTimes(c.a, c.b)}) {
            EXPECT_TRUE(std::isnan(r.ratio));
            EXPECT_EQ(r.low, 0);
            EXPECT_EQ(r.high, inf);
            EXPECT_EQ(r.p, 1);
            EXPECT_EQ(r.testMethod, TestMethod::None);
            EXPECT_EQ(r.intervalMethod, TestMethod::None);
        }
    }
    const TimeRatio unequal = comparePairedTimes({1, 2, 3}, {1, 2});
    EXPECT_EQ(unequal.testMethod, TestMethod::None) << "paired lists of different lengths";
    EXPECT_EQ(compareTimes({1, 2, 3}, {1.5, 2.5}).testMethod, TestMethod::Exact)
        << "apart they may differ";
}

}  // namespace
