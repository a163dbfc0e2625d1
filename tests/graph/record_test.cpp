// The results record's recording rule: a time moves at most one bound, and the scale toggles.
#include <gtest/gtest.h>

#include <vector>

#include "SortGraph.h"

namespace {

TEST(SortGraph, RecordingRuleMovesAtMostOneBoundPerTime) {
    struct Case {
        const char* name;
        std::vector<double> times;
        double maxTime, minTime, minNonZeroTime;
    };
    // The single-time case shows both lower bounds of a fresh record at 3000, and the zero cases
    // show that a zero only ever reaches minTime.
    const Case cases[] = {
        {"falling times", {0.5, 0.3, 0.01, 0.02, 0.015}, 0.5, 0.01, 0.015},
        {"zeros leave the non-zero bound", {0.0, 0.0, 0.004}, 0.004, 0.0, 3000.0},
        {"a repeated time sets the non-zero bound", {0.0, 0.0, 0.004, 0.004}, 0.004, 0.0, 0.004},
        {"a single time only raises the top", {0.5}, 0.5, 3000.0, 3000.0},
    };
    void (SortGraph::*const adders[])(double) = {&SortGraph::addisTime, &SortGraph::addbisTime,
                                                 &SortGraph::addssTime, &SortGraph::addmsTime,
                                                 &SortGraph::addqsTime};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SortGraph sg(nullptr);
        // The rule is shared: spread the times over the five routines.
        for (std::size_t k = 0; k < c.times.size(); ++k)
            (sg.*adders[k % 5])(c.times[k]);
        EXPECT_EQ(sg.maxTime, c.maxTime);
        EXPECT_EQ(sg.minTime, c.minTime);
        EXPECT_EQ(sg.minNonZeroTime, c.minNonZeroTime);
    }
}

TEST(SortGraph, ToggleLogTwiceRestoresTheAxis) {
    SortGraph sg(nullptr);
    // A fresh record starts on the log scale, so the first toggle turns it off.
    sg.toggleLog();
    EXPECT_FALSE(sg.logScale);
    sg.toggleLog();
    EXPECT_TRUE(sg.logScale);
}

}  // namespace
