// Holm's step-down correction on worked examples and at its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "holm.h"

namespace {

using namespace kestrova;

TEST(Holm, AdjustedValuesAndRejectionsOfWorkedExamples) {
    struct Case {
        const char* name;
        std::vector<double> p, adjusted;
        std::vector<bool> rejectedAt5;
    };
    const Case cases[] = {
        // The worked example of Wikipedia's "Holm-Bonferroni method": 0.005 and 0.01 pass
        // 0.05/4 and 0.05/3; 0.03 fails 0.05/2, which stops the procedure before 0.04.
        {"four hypotheses",
         {0.01, 0.04, 0.03, 0.005},
         {0.03, 0.06, 0.06, 0.02},
         {true, false, false, true}},
        // By hand: 3 x 0.01, 2 x 0.011 = 0.022 raised to 0.03, 0.02 raised to 0.03.
        {"a smaller scaled value is raised to the one before",
         {0.011, 0.01, 0.02},
         {0.03, 0.03, 0.03},
         {true, true, true}},
        {"capped at 1", {0.5, 0.6, 0.001}, {1, 1, 0.003}, {false, false, true}},
        // Adjusted exactly to alpha: rejected.
        {"at the level", {0.025, 0.5}, {0.05, 0.5}, {true, false}},
        {"equal p-values", {0.02, 0.02}, {0.04, 0.04}, {true, true}},
        {"one hypothesis", {0.04}, {0.04}, {true}},
        {"nothing", {}, {}, {}},
        {"not a number counts as 1", {std::nan(""), 0.01}, {1, 0.02}, {false, true}},
        {"outside [0, 1] clamped", {-0.1, 1.5}, {0, 1}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> adjusted = holmAdjusted(c.p);
        ASSERT_EQ(adjusted.size(), c.adjusted.size());
        for (std::size_t i = 0; i < adjusted.size(); ++i) {
            EXPECT_NEAR(adjusted[i], c.adjusted[i], 1e-15) << "hypothesis " << i;
            // Rejected at 5 % is an adjusted value of at most 0.05, the level itself included.
            EXPECT_EQ(adjusted[i] <= 0.05, c.rejectedAt5[i]) << "hypothesis " << i;
        }
    }
}

}  // namespace
