// Hodges-Lehmann estimates and their intervals: published examples, the interval's agreement with
// the test, selection against a full sort, and the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "hodges_lehmann.h"

namespace {

using namespace kestrova;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Equal infinities are close; EXPECT_NEAR makes their difference NaN.
void expectClose(double actual, double expected, double tolerance) {
    if (std::isinf(expected))
        EXPECT_EQ(actual, expected);
    else
        EXPECT_NEAR(actual, expected, tolerance);
}

// The estimate, its interval (an end at infinity exactly) and how it was found, as a case expects.
void expectEstimate(const Estimate& e, double value, double low, double high, TestMethod method) {
    if (std::isnan(value))
        EXPECT_TRUE(std::isnan(e.value));
    else
        EXPECT_NEAR(e.value, value, 1e-12);
    expectClose(e.low, low, 1e-12);
    expectClose(e.high, high, 1e-12);
    EXPECT_EQ(e.method, method);
}

std::vector<double> run(int n, double from) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = from + i;
    return v;
}

struct ShiftCase {
    const char* name;
    std::vector<double> x, y;
    double level;
    double value, low, high, coverage;
    TestMethod method;
};

TEST(HodgesLehmannShift, PublishedExamplesAndEdges) {
    // Hollander and Wolfe (1973), p. 69 (R's wilcox.test example): permeability at 12-26 weeks
    // (x) and at term (y). The 50 differences y - x have median 0.305; U's two-sided 5 % critical
    // value for 5 against 10 is 8, so the interval runs from the 9th to the 42nd: -0.15 to 0.76.
    const std::vector<double> early = {1.15, 0.88, 0.90, 0.74, 1.21};
    const std::vector<double> atTerm = {0.80, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46};
    const ShiftCase cases[] = {
        {"Hollander and Wolfe's permeability", early, atTerm, 0.95, 0.305, -0.15, 0.76,
         1 - 2 * 0.01998001998001998, TestMethod::Exact},
        // By hand: the differences are 1, 2, 2, 3, 3, 3, 4, 4, 5. 2 P(U <= 0) = 2/20 = 0.1, so the
        // extreme differences make a 90 % interval and nothing makes a 95 % one.
        {"three against three at 90 %",
         {1, 2, 3},
         {4, 5, 6},
         0.90,
         3,
         1,
         5,
         0.9,
         TestMethod::Exact},
        {"three against three at 95 %",
         {1, 2, 3},
         {4, 5, 6},
         0.95,
         3,
         -inf,
         inf,
         1,
         TestMethod::Exact},
        {"identical samples", run(9, 1), run(9, 1), 0.95, 0, -3, 3, 0.9587, TestMethod::Normal},
        {"every value tied", {2, 2, 2}, {2, 2}, 0.95, 0, 0, 0, 1, TestMethod::Normal},
        // x alone against 1..9: the differences are 0.5..8.5; U is uniform on 0..9, whose tails
        // never reach 2.5 %.
        {"one sample of size 1", {0.5}, run(9, 1), 0.95, 4.5, -inf, inf, 1, TestMethod::Exact},
        {"x empty", {}, {1, 2}, 0.95, nan, -inf, inf, 1, TestMethod::None},
        {"y empty", {1}, {}, 0.95, nan, -inf, inf, 1, TestMethod::None},
        {"not finite", {1, nan}, {1, 2}, 0.95, nan, -inf, inf, 1, TestMethod::None},
        {"level 1", {1, 2}, {3, 4}, 1, nan, -inf, inf, 1, TestMethod::None},
        {"level 0", {1, 2}, {3, 4}, 0, nan, -inf, inf, 1, TestMethod::None},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Estimate e = hodgesLehmannShift(c.x, c.y, c.level);
        expectEstimate(e, c.value, c.low, c.high, c.method);
        EXPECT_NEAR(e.coverage, c.coverage, 1e-4);
    }
}

struct CentreCase {
    const char* name;
    std::vector<double> d;
    double level;
    double value, low, high;
    TestMethod method;
};

TEST(HodgesLehmannCentre, PublishedExamplesAndEdges) {
    // Hollander and Wolfe (1973), Table 3.1 (R's wilcox.test example, paired): the Hamilton
    // depression scale before minus after. The median of the 45 Walsh averages is 0.46; the
    // signed-rank 5 % critical value for 9 is 5, so the interval runs from the 6th to the 40th
    // average: 0.010 to 0.786.
    const std::vector<double> before = {1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30};
    const std::vector<double> after = {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29};
    std::vector<double> hamilton;
    for (std::size_t i = 0; i < before.size(); ++i)
        hamilton.push_back(before[i] - after[i]);
    const CentreCase cases[] = {
        {"Hamilton depression scale", hamilton, 0.95, 0.46, 0.010, 0.786, TestMethod::Exact},
        // By hand: the Walsh averages of 1, 2, 4 are 1, 1.5, 2, 2.5, 3, 4. 2 P(W+ <= 0) = 1/4:
        // the extremes make a 75 % interval.
        {"three differences at 75 %", {1, 2, 4}, 0.75, 2.25, 1, 4, TestMethod::Exact},
        {"three differences at 95 %", {1, 2, 4}, 0.95, 2.25, -inf, inf, TestMethod::Exact},
        {"one difference", {0.3}, 0.95, 0.3, -inf, inf, TestMethod::Exact},
        {"every difference zero", std::vector<double>(9, 0.0), 0.95, 0, 0, 0, TestMethod::Normal},
        {"empty", {}, 0.95, nan, -inf, inf, TestMethod::None},
        {"not finite", {1, inf}, 0.95, nan, -inf, inf, TestMethod::None},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectEstimate(hodgesLehmannCentre(c.d, c.level), c.value, c.low, c.high, c.method);
    }
}

// Samples drawn from a seeded generator, printed on failure.
struct Draw {
    const char* name;
    int n1, n2;
    double shift;
    bool rounded;  // values to one decimal, so that they tie
};

std::vector<double> sample(std::mt19937_64& random, int n, double shift, bool rounded) {
    std::normal_distribution<double> normal(shift, 1);
    std::vector<double> v(n);
    for (double& x : v)
        x = rounded ? std::round(normal(random) * 10) / 10 : normal(random);
    return v;
}

// Where value sits among the sorted values, from 0: the first of its equals.
std::size_t rankOf(const std::vector<double>& sorted, double value) {
    return static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), value) -
                                    sorted.begin());
}

// The interval is Moses': symmetric ranks of the sorted differences around their median, chosen
// by selection as a full sort would; and it leaves out 0 just when the U test rejects at the
// same level, whichever method both use.
TEST(HodgesLehmannShift, TheIntervalIsSymmetricRanksAndAgreesWithTheTest) {
    const Draw draws[] = {
        {"9 against 9, no shift", 9, 9, 0, false},  {"9 against 9, shifted", 9, 9, 1.2, false},
        {"9 against 9, far", 9, 9, 4, false},       {"4 against 17", 4, 17, 1, false},
        {"100 against 100", 100, 100, 0.3, false},  {"120 against 90, normal", 120, 90, 0.2, false},
        {"30 against 30, tied", 30, 30, 0.5, true}, {"1 against 12", 1, 12, 2, false},
    };
    const std::uint64_t seed = 20240917;
    std::mt19937_64 random(seed);
    for (const Draw& c : draws) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            SCOPED_TRACE(testing::Message() << c.name << ", draw " << repeat << ", seed " << seed);
            const std::vector<double> x = sample(random, c.n1, 0, c.rounded);
            const std::vector<double> y = sample(random, c.n2, c.shift, c.rounded);
            std::vector<double> sorted;
            for (double b : y)
                for (double a : x)
                    sorted.push_back(b - a);
            std::sort(sorted.begin(), sorted.end());
            const std::size_t count = sorted.size();
            for (double level : {0.95, 0.99}) {
                for (Choice choice : {Choice::ExactWhereCheap, Choice::NormalOnly}) {
                    const Estimate e = hodgesLehmannShift(x, y, level, choice);
                    EXPECT_DOUBLE_EQ(e.value, (sorted[(count - 1) / 2] + sorted[count / 2]) / 2);
                    if (std::isinf(e.low)) {
                        EXPECT_EQ(e.high, inf);
                    } else if (!c.rounded) {
                        EXPECT_EQ(rankOf(sorted, e.high), count - 1 - rankOf(sorted, e.low));
                    }
                    EXPECT_GE(e.coverage, level);
                    if (c.rounded) continue;  // with ties the two agree only approximately
                    const MannWhitney test = mannWhitney(x, y, choice);
                    EXPECT_EQ(test.method, e.method);
                    EXPECT_EQ(test.p <= 1 - level, e.low > 0 || e.high < 0)
                        << "p " << test.p << ", interval " << e.low << " to " << e.high;
                }
            }
        }
    }
}

// The same for Walsh averages and the signed-rank test.
TEST(HodgesLehmannCentre, TheIntervalIsSymmetricRanksAndAgreesWithTheTest) {
    const Draw draws[] = {
        {"9 rounds, no shift", 9, 0, 0, false},     {"9 rounds, shifted", 9, 0, 0.8, false},
        {"9 rounds, far", 9, 0, 4, false},          {"60 rounds", 60, 0, 0.2, false},
        {"250 rounds, normal", 250, 0, 0.1, false}, {"40 rounds, tied", 40, 0, 0.3, true},
    };
    const std::uint64_t seed = 20240918;
    std::mt19937_64 random(seed);
    for (const Draw& c : draws) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            SCOPED_TRACE(testing::Message() << c.name << ", draw " << repeat << ", seed " << seed);
            const std::vector<double> d = sample(random, c.n1, c.shift, c.rounded);
            std::vector<double> sorted;
            for (std::size_t i = 0; i < d.size(); ++i)
                for (std::size_t j = i; j < d.size(); ++j)
                    sorted.push_back((d[i] + d[j]) / 2);
            std::sort(sorted.begin(), sorted.end());
            const std::size_t count = sorted.size();
            for (double level : {0.95, 0.99}) {
                for (Choice choice : {Choice::ExactWhereCheap, Choice::NormalOnly}) {
                    const Estimate e = hodgesLehmannCentre(d, level, choice);
                    EXPECT_DOUBLE_EQ(e.value, (sorted[(count - 1) / 2] + sorted[count / 2]) / 2);
                    if (std::isinf(e.low)) {
                        EXPECT_EQ(e.high, inf);
                    } else if (!c.rounded) {
                        EXPECT_EQ(rankOf(sorted, e.high), count - 1 - rankOf(sorted, e.low));
                    }
                    if (c.rounded) continue;
                    const SignedRank test = signedRank(d, choice);
                    EXPECT_EQ(test.method, e.method);
                    EXPECT_EQ(test.p <= 1 - level, e.low > 0 || e.high < 0)
                        << "p " << test.p << ", interval " << e.low << " to " << e.high;
                }
            }
        }
    }
}

}  // namespace
