// Mann-Whitney's U test and Wilcoxon's signed-rank test: published examples and tables, their
// exact distributions against enumeration, the switch to the normal approximation, and the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "rank_tests.h"

namespace {

using namespace kestrova;

// 1..n, shifted: distinct values for samples that must not tie.
std::vector<double> run(int n, double from) {
    std::vector<double> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

struct UCase {
    const char* name;
    std::vector<double> x, y;
    Choice choice;
    double u, p;
    TestMethod method;
};

TEST(MannWhitney, PublishedExamplesAndEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> males = {19, 22, 16, 29, 24}, females = {20, 11, 17, 12};
    // Hollander and Wolfe (1973), p. 69: permeability of the human chorioamnion at term and at
    // 12-26 weeks; R's wilcox.test example gives W = 35 and a one-sided p of 0.1272.
    const std::vector<double> atTerm = {0.80, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46};
    const std::vector<double> early = {1.15, 0.88, 0.90, 0.74, 1.21};
    const UCase cases[] = {
        // scipy.stats.mannwhitneyu's documentation: U = 17; exact p = 1/9, asymptotic 0.11135.
        {"scipy's example, exact", males, females, Choice::ExactWhereCheap, 17, 1.0 / 9,
         TestMethod::Exact},
        {"scipy's example, asymptotic", males, females, Choice::NormalOnly, 17, 0.11134688653314041,
         TestMethod::Normal},
        {"Hollander and Wolfe's permeability, two-sided", atTerm, early, Choice::ExactWhereCheap,
         35, 2 * 0.12720612720612720, TestMethod::Exact},
        // Ties: midranks, and the variance they shrink, as scipy's asymptotic method computes it.
        {"ties",
         {1, 2, 2, 3, 3, 3},
         {3, 4, 4, 5},
         Choice::ExactWhereCheap,
         1.5,
         0.026826219079541514,
         TestMethod::Normal},
        // Nine batches each, every x below every y: the smallest p nine against nine can give.
        {"complete separation", run(9, 1), run(9, 100), Choice::ExactWhereCheap, 0, 2 / 48620.0,
         TestMethod::Exact},
        {"complete separation, the other way", run(9, 100), run(9, 1), Choice::ExactWhereCheap, 81,
         2 / 48620.0, TestMethod::Exact},
        {"identical samples tie in pairs", run(9, 1), run(9, 1), Choice::ExactWhereCheap, 40.5, 1,
         TestMethod::Normal},
        {"every value tied",
         {5, 5, 5},
         {5, 5, 5, 5},
         Choice::ExactWhereCheap,
         6,
         1,
         TestMethod::Normal},
        // One x below nine y's: U is uniform on 0..9, so P(U <= 0) = 1/10.
        {"one sample of size 1",
         {0.5},
         run(9, 1),
         Choice::ExactWhereCheap,
         0,
         0.2,
         TestMethod::Exact},
        {"one against one", {1}, {2}, Choice::ExactWhereCheap, 0, 1, TestMethod::Exact},
        // U at the middle of 0..4: both tails hold 4/6, and p stops at 1.
        {"U at its middle", {1, 4}, {2, 3}, Choice::ExactWhereCheap, 2, 1, TestMethod::Exact},
        {"x empty", {}, {1, 2}, Choice::ExactWhereCheap, 0, 1, TestMethod::None},
        {"y empty", {1, 2}, {}, Choice::ExactWhereCheap, 0, 1, TestMethod::None},
        {"NaN", {1, nan}, {1, 2}, Choice::ExactWhereCheap, 0, 1, TestMethod::None},
        {"infinity",
         {1, 2},
         {1, std::numeric_limits<double>::infinity()},
         Choice::ExactWhereCheap,
         0,
         1,
         TestMethod::None},
    };
    for (const UCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MannWhitney r = mannWhitney(c.x, c.y, c.choice);
        EXPECT_EQ(r.u, c.u);
        EXPECT_NEAR(r.p, c.p, 1e-12 * c.p);
        EXPECT_EQ(r.method, c.method);
    }
}

// Every arrangement of n1 x's and n2 y's, counted by U: the distribution the recursion must give.
std::vector<double> enumeratedU(int n1, int n2) {
    const int n = n1 + n2;
    std::vector<double> counts(n1 * n2 + 1, 0.0);
    double total = 0;
    for (unsigned mask = 0; mask < (1u << n); ++mask) {
        if (__builtin_popcount(mask) != n1) continue;
        int u = 0, ysBelow = 0;  // bit i set: the (i+1)-th smallest value is an x
        for (int i = 0; i < n; ++i) {
            if (mask & (1u << i))
                u += ysBelow;
            else
                ++ysBelow;
        }
        ++counts[u];
        ++total;
    }
    for (double& c : counts)
        c /= total;
    return counts;
}

TEST(MannWhitney, TheExactDistributionIsEveryArrangementCounted) {
    for (int n1 = 0; n1 <= 7; ++n1) {
        for (int n2 = 0; n2 <= 7; ++n2) {
            SCOPED_TRACE(testing::Message() << n1 << " against " << n2);
            const std::vector<double> expected = enumeratedU(n1, n2);
            const std::vector<double> counted = mannWhitneyNull(n1, n2, n1 * n2 + 2);
            ASSERT_EQ(counted.size(), expected.size() + 2);
            for (std::size_t u = 0; u < expected.size(); ++u)
                EXPECT_NEAR(counted[u], expected[u], 1e-15) << "U = " << u;
            EXPECT_EQ(counted[n1 * n2 + 1], 0) << "past n1 n2";
        }
    }
    EXPECT_TRUE(mannWhitneyNull(3, 3, -1).empty());

    // Asked again, shorter, longer or with the sizes swapped, it is the same distribution.
    const std::vector<double> expected = enumeratedU(6, 7);
    const int asks[][3] = {{6, 7, 5}, {6, 7, 42}, {7, 6, 20}, {6, 7, 50}, {7, 6, 3}};
    for (const auto& ask : asks) {
        SCOPED_TRACE(testing::Message() << ask[0] << " against " << ask[1] << " up to " << ask[2]);
        const std::vector<double> counted = mannWhitneyNull(ask[0], ask[1], ask[2]);
        ASSERT_EQ(counted.size(), static_cast<std::size_t>(ask[2] + 1));
        for (int u = 0; u <= ask[2]; ++u)
            EXPECT_NEAR(counted[u], u <= 42 ? expected[u] : 0, 1e-15) << "U = " << u;
    }
}

// Mann and Whitney (1947), Table I, four against four: the 70 arrangements by U.
TEST(MannWhitney, FourAgainstFourIsMannAndWhitneysTable) {
    const double counts[] = {1, 1, 2, 3, 5, 5, 7, 7, 8, 7, 7, 5, 5, 3, 2, 1, 1};
    const std::vector<double> p = mannWhitneyNull(4, 4, 16);
    for (int u = 0; u <= 16; ++u)
        EXPECT_NEAR(p[u] * 70, counts[u], 1e-12) << "U = " << u;
}

// Critical values of U, two-sided, from the standard tables (Zar, Biostatistical Analysis,
// Table B.11; the largest U with 2 P(U <= u) <= alpha): -1 where no U is small enough.
TEST(MannWhitney, CriticalValuesAreTheTables) {
    struct Case {
        int n1, n2, at5, at1;
    };
    const Case cases[] = {{3, 3, -1, -1},     {4, 4, 0, -1}, {5, 5, 2, 0},   {6, 6, 5, 2},
                          {7, 7, 8, 4},       {8, 8, 13, 7}, {9, 9, 17, 11}, {10, 10, 23, 16},
                          {20, 20, 127, 105}, {5, 10, 8, 4}, {3, 12, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n1 << " against " << c.n2);
        const std::vector<double> p = mannWhitneyNull(c.n1, c.n2, c.n1 * c.n2 / 2);
        int at5 = -1, at1 = -1;
        double tail = 0;
        for (int u = 0; u <= c.n1 * c.n2 / 2; ++u) {
            tail += p[u];
            if (2 * tail <= 0.05 * (1 + 1e-12)) at5 = u;
            if (2 * tail <= 0.01 * (1 + 1e-12)) at1 = u;
        }
        EXPECT_EQ(at5, c.at5);
        EXPECT_EQ(at1, c.at1);
    }
}

// The switch to the normal approximation sits where the header says, and the two agree there:
// crossing it must not move a p-value by more than the documented 0.002.
TEST(MannWhitney, ExactUpToTheLimitAndCloseToTheNormalPastIt) {
    EXPECT_TRUE(mannWhitneyIsExact(100, 100, false, Choice::ExactWhereCheap));
    EXPECT_FALSE(mannWhitneyIsExact(100, 101, false, Choice::ExactWhereCheap));
    EXPECT_TRUE(mannWhitneyIsExact(1, 10000, false, Choice::ExactWhereCheap));
    EXPECT_FALSE(mannWhitneyIsExact(9, 9, true, Choice::ExactWhereCheap));
    EXPECT_FALSE(mannWhitneyIsExact(9, 9, false, Choice::NormalOnly));

    // 100 interleaved with 100, slid by a few places: p-values from 1 down to the tail.
    for (double slide : {0.5, 10.5, 20.5, 30.5, 45.5}) {
        SCOPED_TRACE(slide);
        const std::vector<double> x = run(100, 0), y = run(100, slide);
        const MannWhitney exact = mannWhitney(x, y);
        const MannWhitney normal = mannWhitney(x, y, Choice::NormalOnly);
        EXPECT_EQ(exact.method, TestMethod::Exact);
        EXPECT_EQ(normal.method, TestMethod::Normal);
        EXPECT_NEAR(exact.p, normal.p, 0.002);
        EXPECT_GE(normal.p, exact.p * 0.99) << "the approximation does not overstate certainty";
    }
    EXPECT_EQ(mannWhitney(run(100, 0), run(101, 0.5)).method, TestMethod::Normal);
}

struct WCase {
    const char* name;
    std::vector<double> d;
    Choice choice;
    double wPlus;
    int n;
    double p;
    TestMethod method;
};

TEST(SignedRank, PublishedExamplesAndEdges) {
    // Darwin's Zea mays, crossed minus self-fertilised heights in eighths of an inch (Fisher,
    // The Design of Experiments, 1935; scipy.stats.wilcoxon's documentation): W- = 24, exact
    // p = 0.041259765625; with mode="approx", correction=True, 0.043772323763041174.
    const std::vector<double> darwin = {6, 8, 14, 16, 23, 24, 28, 29, 41, -48, 49, 56, 60, -67, 75};
    // Hollander and Wolfe (1973), Table 3.1: Hamilton depression scale before minus after
    // tranquilliser; R's wilcox.test example gives V = 40 and a one-sided p of 0.01953.
    const std::vector<double> before = {1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30};
    const std::vector<double> after = {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29};
    std::vector<double> hamilton;
    for (std::size_t i = 0; i < before.size(); ++i)
        hamilton.push_back(before[i] - after[i]);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    const WCase cases[] = {
        {"Darwin's maize, exact", darwin, Choice::ExactWhereCheap, 96, 15, 0.041259765625,
         TestMethod::Exact},
        {"Darwin's maize, normal", darwin, Choice::NormalOnly, 96, 15, 0.043772323763041174,
         TestMethod::Normal},
        {"Hamilton depression scale", hamilton, Choice::ExactWhereCheap, 40, 9, 2 * 0.01953125,
         TestMethod::Exact},
        // Nine rounds, b slower in every one: 2 / 2^9, the smallest nine rounds can give.
        {"every difference positive", run(9, 1), Choice::ExactWhereCheap, 45, 9, 2 / 512.0,
         TestMethod::Exact},
        // Zeros are dropped and the rest tested exactly: six positive of six, 2 / 2^6.
        {"zeros dropped",
         {0, 1, 0, 2, 3, 4, 5, 6},
         Choice::ExactWhereCheap,
         21,
         6,
         2 / 64.0,
         TestMethod::Exact},
        // Tied sizes: midranks and the normal approximation, as scipy.stats.wilcoxon(
        // mode="approx", correction=True) computes it (W- = 9 there).
        {"tied sizes",
         {0.5, -1, 1, 2, 2, 3, -3, 4},
         Choice::ExactWhereCheap,
         27,
         8,
         0.23222840692823477,
         TestMethod::Normal},
        {"one difference", {3}, Choice::ExactWhereCheap, 1, 1, 1, TestMethod::Exact},
        {"every difference zero", {0, 0, 0}, Choice::ExactWhereCheap, 0, 0, 1, TestMethod::Exact},
        {"W+ at its middle, exact",
         {-1, 2, 3, -4},
         Choice::ExactWhereCheap,
         5,
         4,
         1,
         TestMethod::Exact},
        {"W+ at its middle, normal",
         {-2, -1, 1, 2},
         Choice::ExactWhereCheap,
         5,
         4,
         1,
         TestMethod::Normal},
        {"empty", {}, Choice::ExactWhereCheap, 0, 0, 1, TestMethod::None},
        {"NaN", {1, nan}, Choice::ExactWhereCheap, 0, 0, 1, TestMethod::None},
    };
    for (const WCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SignedRank r = signedRank(c.d, c.choice);
        EXPECT_EQ(r.wPlus, c.wPlus);
        EXPECT_EQ(r.n, c.n);
        EXPECT_NEAR(r.p, c.p, 1e-12 * c.p);
        EXPECT_EQ(r.method, c.method);
    }
}

TEST(SignedRank, TheExactDistributionIsEverySignCounted) {
    for (int n = 0; n <= 14; ++n) {
        SCOPED_TRACE(n);
        const int top = n * (n + 1) / 2;
        std::vector<double> expected(top + 1, 0.0);
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            int w = 0;
            for (int rank = 1; rank <= n; ++rank)
                if (mask & (1u << (rank - 1))) w += rank;
            expected[w] += 1.0 / (1u << n);
        }
        const std::vector<double> counted = signedRankNull(n, top + 1);
        for (int w = 0; w <= top; ++w)
            EXPECT_NEAR(counted[w], expected[w], 1e-15) << "W+ = " << w;
        EXPECT_EQ(counted[top + 1], 0);
    }
    EXPECT_TRUE(signedRankNull(5, -1).empty());
}

// Critical values of the signed-rank statistic, two-sided, from the standard tables (Zar,
// Biostatistical Analysis, Table B.12): -1 where no sum is small enough.
TEST(SignedRank, CriticalValuesAreTheTables) {
    struct Case {
        int n, at5, at1;
    };
    const Case cases[] = {{5, -1, -1},  {6, 0, -1},   {7, 2, -1},   {8, 3, 0},
                          {9, 5, 1},    {10, 8, 3},   {11, 10, 5},  {12, 13, 7},
                          {15, 25, 15}, {20, 52, 37}, {25, 89, 68}, {30, 137, 109}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const int half = c.n * (c.n + 1) / 4;
        const std::vector<double> p = signedRankNull(c.n, half);
        int at5 = -1, at1 = -1;
        double tail = 0;
        for (int w = 0; w <= half; ++w) {
            tail += p[w];
            if (2 * tail <= 0.05 * (1 + 1e-12)) at5 = w;
            if (2 * tail <= 0.01 * (1 + 1e-12)) at1 = w;
        }
        EXPECT_EQ(at5, c.at5);
        EXPECT_EQ(at1, c.at1);
    }
}

TEST(SignedRank, ExactUpToTheLimitAndCloseToTheNormalPastIt) {
    EXPECT_TRUE(signedRankIsExact(exactSignedRankLimit, false, Choice::ExactWhereCheap));
    EXPECT_FALSE(signedRankIsExact(exactSignedRankLimit + 1, false, Choice::ExactWhereCheap));
    EXPECT_FALSE(signedRankIsExact(9, true, Choice::ExactWhereCheap));
    EXPECT_FALSE(signedRankIsExact(9, false, Choice::NormalOnly));

    // 200 differences 1..200 with the smallest k made negative: p from 1 down to the tail.
    for (int negative : {141, 150, 130, 160, 100}) {
        SCOPED_TRACE(negative);
        std::vector<double> d = run(exactSignedRankLimit, 1);
        for (int i = 0; i < negative; ++i)
            d[i] = -d[i];
        const SignedRank exact = signedRank(d);
        const SignedRank normal = signedRank(d, Choice::NormalOnly);
        EXPECT_EQ(exact.method, TestMethod::Exact);
        EXPECT_NEAR(exact.p, normal.p, 0.002);
        EXPECT_GE(normal.p, exact.p * 0.99) << "the approximation does not overstate certainty";
    }
    EXPECT_EQ(signedRank(run(exactSignedRankLimit + 1, 1)).method, TestMethod::Normal);
}

}  // namespace
