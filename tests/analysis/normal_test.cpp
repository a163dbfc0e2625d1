// The normal distribution function and its quantile at published points, and at the ends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "normal.h"

namespace {

using namespace kestrova;

// Points of the standard normal quantile: the two-sided 5 %, 1 % and 0.1 % points of every table,
// and Wichura's own test values for AS 241 (Applied Statistics 37, 1988), down to p = 1e-20.
TEST(Normal, TheQuantileMatchesPublishedPointsToTwelveDigits) {
    struct Case {
        double p, z;
    };
    const Case cases[] = {
        {0.975, 1.959963984540054},
        {0.025, -1.959963984540054},
        {0.995, 2.5758293035489004},
        {0.9995, 3.2905267314919255},
        {0.5, 0},
        {0.25, -0.6744897501960817},
        {0.001, -3.090232306167814},
        {1e-20, -9.262340089798408},
        {0.8413447460685429, 1},  // Phi(1), from the other side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(normalQuantile(c.p), c.z, 1e-12 * std::fmax(1, std::fabs(c.z)));
    }
}

// Phi at the points every table prints, and far in the lower tail, where 1 - Phi(-z) would be 0.
TEST(Normal, TheDistributionFunctionMatchesPublishedValues) {
    struct Case {
        double z, cdf;
    };
    const Case cases[] = {
        {0, 0.5},
        {1, 0.8413447460685429},
        {1.959963984540054, 0.975},
        {-3, 0.0013498980316300946},
        {-10, 7.619853024160527e-24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_NEAR(normalCdf(c.z), c.cdf, 1e-12 * c.cdf);
        EXPECT_NEAR(normalUpperTail(-c.z), c.cdf, 1e-12 * c.cdf);
    }
}

// Each of AS 241's three regions (centre, near tail, far tail) and their borders at |p - 1/2| =
// 0.425 and r = 5 (p = exp(-25)): a mistyped coefficient shows here as a failed round trip.
TEST(Normal, TheQuantileInvertsTheDistributionFunctionInEveryRegion) {
    const double ps[] = {1e-300,
                         1e-100,
                         1e-20,
                         std::exp(-25.0) * 0.999,
                         std::exp(-25.0) * 1.001,
                         1e-6,
                         0.01,
                         0.074,
                         0.076,
                         0.3,
                         0.5,
                         0.7,
                         0.924,
                         0.926,
                         0.999999};
    for (double p : ps) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(normalCdf(normalQuantile(p)), p, 1e-12 * p);
        // Only where 1 - p keeps p's digits.
        if (p > 0.01 && p < 0.99) {
            EXPECT_NEAR(normalQuantile(p), -normalQuantile(1 - p), 1e-14) << "symmetric";
        }
    }
}

TEST(Normal, TheEndsAreInfiniteAndNonsenseIsNotANumber) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(normalQuantile(0), -inf);
    EXPECT_EQ(normalQuantile(1), inf);
    EXPECT_TRUE(std::isnan(normalQuantile(-0.1)));
    EXPECT_TRUE(std::isnan(normalQuantile(1.5)));
    EXPECT_TRUE(std::isnan(normalQuantile(std::nan(""))));
    EXPECT_EQ(normalCdf(-inf), 0);
    EXPECT_EQ(normalCdf(inf), 1);
    EXPECT_EQ(normalUpperTail(inf), 0);
    EXPECT_GT(normalCdf(-37), 0) << "no underflow short of the double's range";
}

}  // namespace
