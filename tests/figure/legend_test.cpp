// The legend's plan: right of the axes or above them, every entry inside its box and clear of
// the others, in the space it asked for.
#include <gtest/gtest.h>

#include <functional>

#include "legend.h"
#include "sample_data.h"

using namespace kestrova;

namespace {

// Twelve routines, with no new colours, unlike the layout test's version of this case.
FigureData longNames() {
    FigureData d = sampleFigure();
    for (int k = 5; k < 12; ++k) {
        FigureSeries s = d.series[k % 5];
        s.name = "Plug-in routine number " + std::to_string(k) + " with a long name";
        d.series.push_back(s);
    }
    return d;
}

TEST(Legend, RightOfTheAxesOrAboveThemEachEntryInsideItsBoxAndClearOfTheOthers) {
    struct Case {
        const char* name;
        std::function<FigureData()> make;
        double w, h, plotTop, plotBottom;
        LegendSide side;
        int columnsOrRows;  // columns beside the axes, rows above them
        int entries;
    };
    // The entry count is one per routine plus one for the bands when they have a label: six for
    // five routines, thirteen for twelve, and five once the label is cleared.
    const Case cases[] = {
        {"five routines and the bands", [] { return sampleFigure(); }, 1200, 750, 90, 650,
         LegendSide::right, 1, 6},
        {"axes too short for one column", [] { return sampleFigure(); }, 1200, 750, 90, 160,
         LegendSide::right, 2, 6},
        {"bands without a name have no entry",
         [] {
             FigureData d = sampleFigure();
             d.bandLabel.clear();
             return d;
         },
         1200, 750, 90, 650, LegendSide::right, 1, 5},
        {"long names go above, in rows", longNames, 1200, 750, 200, 650, LegendSide::above, 4, 13},
        {"a narrow figure puts it above", [] { return sampleFigure(); }, 400, 250, 90, 200,
         LegendSide::above, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FigureData data = c.make();
        const Metrics m(c.w, c.h);
        TextMeasure measure;
        // Planning chooses the side and the entries before the axes are known; placeLegend then
        // fills in the box and each entry's position from the plot rectangle.
        LegendPlan plan = planLegend(data, true, m, measure, c.w);
        EXPECT_EQ(plan.side, c.side);
        ASSERT_EQ(static_cast<int>(plan.entries.size()), c.entries);
        const Rect plot{60, c.plotTop, c.w - m.margin, c.plotBottom};
        placeLegend(plan, plot, m, c.w);
        const Rect& box = plan.box;
        EXPECT_GE(box.left, m.margin - 1e-9);
        EXPECT_LE(box.right, c.w - m.margin + 1e-9);
        if (c.side == LegendSide::right) {
            EXPECT_DOUBLE_EQ(box.top, plot.top);
            EXPECT_LE(box.bottom, plot.bottom) << "columns no taller than the axes";
            // For example, two columns take two entry widths plus one unit of gap between them.
            EXPECT_NEAR(box.width(),
                        c.columnsOrRows * plan.entryWidth + (c.columnsOrRows - 1) * m.unit, 1e-9);
        } else {
            EXPECT_LT(box.bottom, plot.top);
            EXPECT_GE(box.top, plot.top - plan.spaceAbove - 1e-9) << "in the space it asked for";
            // Above the axes, the box is exactly as tall as its rows.
            EXPECT_NEAR(box.height(), c.columnsOrRows * plan.row, 1e-9);
        }
        std::vector<Rect> taken;
        for (const LegendEntry& e : plan.entries) {
            const Rect r{e.at.x, e.at.y, e.at.x + e.width, e.at.y + plan.row};
            EXPECT_TRUE(r.left >= box.left - 1e-9 && r.right <= box.right + 1e-9 &&
                        r.top >= box.top - 1e-9 && r.bottom <= box.bottom + 1e-9)
                << e.name << " outside the legend's box";
            const double e6 = 1e-6;  // rows that touch may meet a rounding apart
            for (const Rect& t : taken)
                EXPECT_FALSE(r.left + e6 < t.right && t.left + e6 < r.right &&
                             r.top + e6 < t.bottom && t.top + e6 < r.bottom)
                    << e.name << " over another entry";
            taken.push_back(r);
        }
        // The bands' entry has a series of -1; without it, the last entry is routine 4.
        EXPECT_EQ(plan.entries.back().series, data.bandLabel.empty() ? 4 : -1)
            << "the bands' entry comes last";
    }
}

TEST(Legend, NoRoutinesNoLegend) {
    const Metrics m(1200, 750);
    TextMeasure measure;
    // With no routines, the plan has no entries, an empty box, and asks for no space above.
    LegendPlan plan = planLegend(FigureData{}, false, m, measure, 1200);
    placeLegend(plan, Rect{60, 90, 1100, 650}, m, 1200);
    EXPECT_TRUE(plan.entries.empty());
    EXPECT_TRUE(plan.box.empty());
    EXPECT_EQ(plan.spaceAbove, 0);
}

}  // namespace
