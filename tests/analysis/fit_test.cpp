// Growth verdicts on made-up curves: a class is named alone only when the sizes separate it.
#include <gtest/gtest.h>

#include <cmath>

#include "fit.h"
#include "sizes.h"

namespace {

using namespace kestrova;

// Spaces `points` sizes evenly from `from` to `to`, both included; `points` must be 2 or more.
// Example: evenly(1000, 10000, 10) steps by 9000 / 9 = 1000, giving 1000, 2000, …, 10000.
std::vector<double> evenly(double from, double to, int points) {
    std::vector<double> sizes;
    for (int i = 0; i < points; ++i)
        sizes.push_back(from + (to - from) * i / (points - 1));
    return sizes;
}

std::vector<double> geometric(double from, double to, int points) {
    // The integer sizes the program itself plans, widened to double so they can go to fitGrowth
    // like the even ones.
    const std::vector<int> sizes = kestrova::geometricSizes(from, to, points);
    return {sizes.begin(), sizes.end()};
}

// t(n), with a wobble of +-`wobble` (relative) alternating from size to size: noise the fit
// must live with, without randomness.
std::vector<double> curve(const std::vector<double>& sizes, double (*t)(double), double wobble) {
    std::vector<double> times;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        times.push_back(t(sizes[i]) * (1 + (i % 2 == 0 ? wobble : -wobble)));
    return times;
}

double linear(double n) {
    return 3e-9 * n;
}
double nLogN(double n) {
    return 5e-9 * n * std::log2(n);
}
double square(double n) {
    return 1e-9 * n * n;
}
double power15(double n) {
    return 1e-9 * std::pow(n, 1.5);
}
double power25(double n) {
    return 1e-12 * std::pow(n, 2.5);
}
// Insertion sort's shape at small sizes: a square with a linear term beside it.
double squareAndLinear(double n) {
    return 1e-9 * n * n + 2e-7 * n;
}

TEST(Verdict, AClassIsNamedAloneOnlyWhenTheSizesSeparateIt) {
    struct Case {
        const char* name;
        std::vector<double> sizes;
        double (*t)(double);
        double wobble;
        std::string verdict;
    };
    // Over 1000 to 10000, log2 n only grows from about 10 to 13.3. So n log n departs from a
    // straight line by a third, which is too little to rule out n; across three decades it grows
    // to about 20.
    const Case cases[] = {
        {"n^2 over the default sizes", evenly(1000, 10000, 10), square, 0.01, "n^2"},
        {"n^2 with a linear term", evenly(1000, 10000, 10), squareAndLinear, 0.01, "n^2"},
        {"n log n over the default sizes: too close to n there", evenly(1000, 10000, 10), nLogN,
         0.01, "n or n log n"},
        {"n log n over three decades", geometric(1000, 1e6, 13), nLogN, 0.01, "n log n"},
        {"n over three decades", geometric(1000, 1e6, 13), linear, 0.01, "n"},
        {"n^1.5: no class fits", geometric(1000, 1e6, 13), power15, 0.01,
         "between n log n and n^2"},
        {"n^2.5: steeper than any class", geometric(100, 1e5, 13), power25, 0.01, "above n^2"},
        {"three sizes", evenly(1000, 3000, 3), square, 0, "too few sizes for a class"},
        {"one size, repeated",
         {500, 500, 500, 500},
         square,
         0.01,
         "one size: no growth to speak of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No per-size noise is given here, so the wobble in the times is the only scatter the fit
        // sees.
        const GrowthFit fit = fitGrowth(c.sizes, curve(c.sizes, c.t, c.wobble));
        EXPECT_EQ(fit.verdict, c.verdict);
    }
}

TEST(Verdict, MeasuredNoiseWidensWhatTheDataCannotRuleOut) {
    const std::vector<double> sizes = geometric(1000, 1e6, 13);
    const std::vector<double> times = curve(sizes, nLogN, 0.01);
    // The same times with a relative noise of 0.5 at each size no longer exclude n, so the verdict
    // widens.
    EXPECT_EQ(fitGrowth(sizes, times, std::vector<double>(13, 0.01)).verdict, "n log n");
    EXPECT_EQ(fitGrowth(sizes, times, std::vector<double>(13, 0.5)).verdict, "n or n log n");
}

TEST(Verdict, TheExponentAndItsErrorStayBesideEveryVerdict) {
    const std::vector<double> sizes = evenly(1000, 3000, 3);
    const GrowthFit three = fitGrowth(sizes, curve(sizes, square, 0.01));
    EXPECT_TRUE(three.valid);
    EXPECT_NEAR(three.exponent, 2.0, 0.05);
    EXPECT_GT(three.exponentError, 0);
    // Times that quadruple when the size doubles give an exponent of log 4 / log 2 = 2 exactly.
    const GrowthFit two = fitGrowth({1000, 2000}, {1, 4});
    EXPECT_DOUBLE_EQ(two.exponent, 2.0);
    EXPECT_EQ(two.exponentError, 0) << "two points fix the line: no error to give";
    EXPECT_TRUE(two.consistent.empty());
}

TEST(Verdict, TheChiSquaredQuantileIsCloseToTheTable) {
    // 0.99 quantiles from the table of the chi-squared distribution.
    const struct {
        int dof;
        double quantile;
    } table[] = {{3, 11.345}, {9, 21.666}, {12, 26.217}, {49, 74.919}};
    // The tolerance is 1 % of each table value. For 49 degrees of freedom that is about ±0.75.
    for (const auto& row : table)
        EXPECT_NEAR(chiSquared99(row.dof), row.quantile, 0.01 * row.quantile) << row.dof;
}

}  // namespace
