// Choosing an axis' ticks: the first candidate whose labels fit, for either axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "metrics.h"
#include "tick_choice.h"
#include "units.h"

using namespace kestrova;

namespace {

// firstFitting is asked for four candidates. The maker records each index it is asked for and
// returns one tick whose value is that index, so the chosen tick shows which candidate won. A
// candidate fits when its index is in the case's set.
TEST(TickChoice, TheFirstCandidateThatFitsAndNoneMadeAfterIt) {
    struct Case {
        const char* name;
        // The candidate indices the fit test accepts; an empty set means none fits.
        std::set<int> fitting;
        int chosen;
        bool fits;
    };
    // Example: with fitting {2, 3}, candidates 0 and 1 are rejected and 2 is chosen, so made ends
    // as {0, 1, 2}. With no fitting index, the last candidate (3) is returned with fits false.
    const Case cases[] = {
        {"the finest fits", {0, 2}, 0, true},
        {"a coarser one fits", {2, 3}, 2, true},
        {"only the coarsest fits", {3}, 3, true},
        {"none fits: the coarsest, said so", {}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> made;
        const TickChoice choice = firstFitting(
            4,
            [&](int index) {
                made.push_back(index);
                // The tick's value carries the candidate's index, which the fit test below reads
                // back.
                return std::vector<Tick>{{double(index), std::to_string(index), true}};
            },
            [&](const std::vector<Tick>& ticks) {
                return c.fitting.count(int(ticks[0].value)) > 0;
            });
        ASSERT_EQ(choice.ticks.size(), 1u);
        EXPECT_EQ(choice.ticks[0].value, c.chosen);
        EXPECT_EQ(choice.fits, c.fits);
        // Exactly chosen + 1 candidates means they were made in order from 0 and none after the
        // one chosen. When none fits, all four are made.
        EXPECT_EQ(made.size(), std::size_t(c.chosen + 1)) << "candidates made after the choice";
    }
}

TEST(TickChoice, CoarserStepsGrowOneTwoFive) {
    // From 0.2, each step is the next coarser of 1, 2 or 5 times a power of ten. EXPECT_DOUBLE_EQ
    // allows for the rounding that products such as 0.2 * 2.5 carry.
    const std::vector<double> steps = coarserSteps(0.2, 6);
    const std::vector<double> expected = {0.2, 0.5, 1, 2, 5, 10};
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_DOUBLE_EQ(steps[i], expected[i]) << i;
}

// Labelled ticks' pixels along `scale`, in order.
std::vector<double> labelPixels(const std::vector<Tick>& ticks, const Scale& scale) {
    // Unlabelled ticks are skipped, so gaps are measured only between neighbouring words.
    std::vector<double> out;
    for (const Tick& t : ticks)
        if (!t.label.empty()) out.push_back(scale(t.value));
    return out;
}

TEST(TickChoice, TimeLabelsStandApartAndAreAtMostElevenOnALinearAxis) {
    struct Case {
        const char* name;
        bool log;
        double lo, hi, pixels;
    };
    const Case cases[] = {
        {"linear, tall", false, 0, 1.15, 2000},
        {"linear, short", false, 0, 1.3, 90},
        {"log, tall", true, 1e-9, 1e3, 2000},
        {"log, short", true, 1e-9, 1e3, 90},
    };
    const Metrics m(1200, 750);
    TextMeasure measure;
    // A label's line height is its ascent plus descent. Labels must stand 1.6 of these apart.
    const double minGap = 1.6 * (measure.ascent(m.tick, false) + measure.descent(m.tick, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale scale;
        scale.log = c.log;
        scale.lo = c.lo;
        scale.hi = c.hi;
        scale.from = c.pixels;  // the time axis runs upwards
        scale.to = 0;
        // With from at the bottom pixel and to at 0, lo lands at the bottom and rising values
        // climb the figure.
        const std::vector<Tick> ticks = chooseTimeTicks(scale, m, measure);
        const std::vector<double> at = labelPixels(ticks, scale);
        ASSERT_FALSE(at.empty());
        for (std::size_t i = 1; i < at.size(); ++i)
            EXPECT_GE(std::fabs(at[i] - at[i - 1]), minGap) << ticks[i].label;
        // The bounds of eleven ticks and at least two labels are checked only on the linear axis.
        // On a log axis only the spacing is checked.
        if (!c.log) {
            EXPECT_LE(ticks.size(), 11u);
            EXPECT_GE(at.size(), 2u);
        }
    }
}

TEST(TickChoice, RatioLabelsKeepOneStandTwoLinesApartAndAreAtMostNine) {
    struct Case {
        const char* name;
        double lo, hi, pixels;
        std::vector<std::string> mustHave;  // besides x1
    };
    // The prefix every ratio label begins with, the same one formatRatio's own tests use.
    const std::string x = "\xC3\x97";
    const Case cases[] = {
        // Finer ratios than 1.25 and 0.8 where there is room; rounder ones further out still
        // labelled though their finer neighbours near 1 are not.
        {"close to 1, tall", 0.8, 1.25, 600, {x + "1.1", x + "0.9"}},
        {"a fifth to twenty times", 0.15, 20, 500, {x + "10", x + "0.2", x + "2"}},
        {"a fifth to twenty times, short", 0.15, 20, 110, {}},
        {"a millionth to a million, short: powers of ten thinned", 1e-6, 1e6, 150, {}},
        {"all above 1", 1, 3, 400, {x + "2"}},
    };
    const Metrics m(1200, 750);
    TextMeasure measure;
    // Ratio labels need two line heights between them, more than the 1.6 that time labels need.
    const double minGap = 2 * (measure.ascent(m.tick, false) + measure.descent(m.tick, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale scale;
        scale.log = true;
        scale.lo = c.lo;
        scale.hi = c.hi;
        scale.from = c.pixels;
        scale.to = 0;
        const std::vector<Tick> ticks = chooseRatioTicks(scale, m, measure);
        const std::vector<double> at = labelPixels(ticks, scale);
        ASSERT_FALSE(at.empty());
        // This bounds every tick, not only the labelled ones.
        EXPECT_LE(ticks.size(), 9u);
        for (std::size_t i = 1; i < at.size(); ++i) {
            // Values must rise strictly, so no ratio appears twice.
            EXPECT_GT(ticks[i].value, ticks[i - 1].value) << "in order";
            EXPECT_GE(std::fabs(at[i] - at[i - 1]), minGap) << ticks[i].label;
        }
        std::vector<std::string> texts;
        for (const Tick& t : ticks) {
            texts.push_back(t.label);
            // Each label is exactly formatRatio of its value, and every tick is major.
            EXPECT_EQ(t.label, formatRatio(t.value));
            EXPECT_TRUE(t.major);
        }
        for (const std::string& must : c.mustHave)
            EXPECT_NE(std::find(texts.begin(), texts.end(), must), texts.end()) << must;
        // x1 must be present in every case, including "all above 1", whose range starts at exactly
        // 1.
        EXPECT_NE(std::find(texts.begin(), texts.end(), x + "1"), texts.end()) << "x1 always";
    }
}

// Key ticks run across the figure from `from` to `to`. Each label is centred on its tick. It must
// clear the previous label's right edge by 1.2 units and keep half a margin inside each side of
// the figure. When no label fits, the ticks remain but carry no words.
TEST(TickChoice, KeyLabelsClearEachOtherInsideTheFigureOrAreLeftOff) {
    struct Case {
        const char* name;
        bool log;
        double lo, hi, from, to, figureWidth;
        bool labelled;
    };
    const Case cases[] = {
        {"linear, wide", false, 0, 4e9, 60, 1140, 1200, true},
        {"linear, narrow", false, 0, 4e9, 60, 200, 260, true},
        {"log, wide", true, 700, 1.4e6, 60, 1140, 1200, true},
        {"linear, too narrow for any label", false, 0, 4e9, 10, 30, 40, false},
    };
    const Metrics m(1200, 750);
    TextMeasure measure;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale scale;
        scale.log = c.log;
        scale.lo = c.lo;
        scale.hi = c.hi;
        scale.from = c.from;
        scale.to = c.to;
        const std::vector<Tick> ticks = chooseKeyTicks(scale, m, measure, c.figureWidth);
        EXPECT_FALSE(ticks.empty()) << "an axis keeps its ticks";
        // Starting at minus infinity checks the first label only against the figure's edges.
        double lastRight = -INFINITY;
        int labels = 0;
        for (const Tick& t : ticks) {
            if (t.label.empty()) continue;
            ++labels;
            const double half = measure.width(t.label, m.tick, false) / 2, x = scale(t.value);
            EXPECT_GE(x - half, lastRight + 1.2 * m.unit) << t.label << " over the one before";
            EXPECT_GE(x - half, m.margin / 2) << t.label;
            EXPECT_LE(x + half, c.figureWidth - m.margin / 2) << t.label;
            lastRight = x + half;
        }
        // Only the 20-pixel axis inside a 40-pixel figure is expected to have no label at all.
        EXPECT_EQ(labels > 0, c.labelled);
    }
}

}  // namespace
