// What a run is asked to do: the sizes it samples, the inputs it refuses and the memory it needs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "inputs.h"
#include "run_memory.h"
#include "sizes.h"

namespace {

using namespace kestrova;

TEST(RunRefusal, MemoryBoundCoversKeyFileCopiesAndMergeResults) {
    const double lower = 0, upper = 1e6, points = 2, iterations = 4;
    const double needed = windowMemoryEstimate(lower, upper, points, iterations);
    // Key file, four copies, four merge results and merge sort's working file of the largest size.
    EXPECT_GE(needed, 8.0 * (1e6 + 4 * 1e6 + 4 * 1e6 + 1e6));
    EXPECT_EQ(runRefusal(lower, upper, points, iterations, needed), "");
    EXPECT_NE(runRefusal(lower, upper, points, iterations, needed - 1), "");
}

TEST(SampleSizes, NeverPastTheKeyFile) {
    // Rounding of the step can lift the last size of an upper bound just below a whole number.
    EXPECT_EQ(sampleSizes(0, 27601.999999999996, 49).back(), 27601);
    for (int whole = 2; whole < 3000; whole += 7) {
        const double upper = std::nextafter(static_cast<double>(whole), 0.0);
        for (double points : {2.0, 3.0, 7.0, 13.0, 49.0, 7.5}) {
            for (int size : sampleSizes(0, upper, points))
                ASSERT_LE(size, whole - 1) << upper;
        }
    }
}

TEST(Spacing, GeometricSizesRunAtEqualRatiosBetweenTheBounds) {
    struct Case {
        const char* name;
        double lower, upper;
        int points;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"three decades in four steps", 1000, 1000000, 4, {1000, 10000, 100000, 1000000}},
        {"a narrow range repeats sizes", 1, 4, 5, {1, 1, 2, 3, 4}},
        {"one point", 10, 100, 1, {10}},
        {"fractional bounds are truncated", 10.9, 1000.5, 3, {10, 100, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometricSizes(c.lower, c.upper, c.points), c.sizes);
    }
    const std::vector<int> thirteen = geometricSizes(1000, 1000000, 13);
    ASSERT_EQ(thirteen.size(), 13u);
    for (std::size_t i = 1; i < thirteen.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(thirteen[i]) / thirteen[i - 1], std::pow(10, 0.25), 0.001);
    }
    EXPECT_EQ(plannedSizes(Spacing::linear, 0, 5, 11),
              (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5}))
        << "linear is the control window's sampling";
}

}  // namespace
