// Google Benchmark's aggregates of a point's batches.
#include <gtest/gtest.h>

#include <cmath>

#include "statistics.h"

namespace {

using namespace kestrova;

// Each case checks every aggregate against hand values; the standard deviation divides by n − 1.
// For {4, 1, 3, 2} the mean is 2.5, the squared deviations sum to 5, and 5 / 3 gives sqrt(5 / 3).
// The even count's median averages the middle pair, 2 and 3.
TEST(Statistics, AggregatesAreGoogleBenchmarks) {
    struct Case {
        const char* name;
        std::vector<double> values;
        double median, mean, min, max, stddev;
    };
    const Case cases[] = {
        {"one batch", {5}, 5, 5, 5, 5, 0},
        {"odd count", {3, 1, 2}, 2, 2, 1, 3, 1},
        {"even count", {4, 1, 3, 2}, 2.5, 2.5, 1, 4, std::sqrt(5.0 / 3.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Aggregates a = aggregate(c.values);
        EXPECT_EQ(a.median, c.median);
        EXPECT_DOUBLE_EQ(a.mean, c.mean);
        EXPECT_EQ(a.min, c.min);
        EXPECT_EQ(a.max, c.max);
        EXPECT_DOUBLE_EQ(a.stddev, c.stddev);
        EXPECT_DOUBLE_EQ(a.cv, c.stddev / c.mean);
    }
    // Both values are zero, so the mean is zero, and the coefficient of variation must come back
    // as 0 rather than NaN.
    EXPECT_EQ(aggregate({0, 0}).cv, 0) << "no division by a zero mean";
}

}  // namespace
