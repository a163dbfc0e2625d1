// The ratio view and runs overlaid: a log axis of factors with a labelled line at 1, marks filled
// where the test tells a ratio from 1, disturbed points hollow or ringed, and a dash per run.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "layout.h"
#include "layout_support.h"
#include "metrics.h"
#include "sample_data.h"

using namespace kestrova;
using kestrova::figure_checks::all;
using kestrova::figure_checks::inside;

namespace {

// Every value label on the ratio axis must begin with this prefix, and the label for the line at 1
// is this prefix followed by "1".
const std::string times = "\xC3\x97";

// Texts of the legend in the order all<TextPrim> yields them; the overlay test compares the whole
// list, so that order is part of what it checks.
std::vector<std::string> legendTexts(const FigureLayout& layout) {
    std::vector<std::string> texts;
    for (const TextPrim* t : all<TextPrim>(layout))
        if (t->part == Part::legend) texts.push_back(t->text);
    return texts;
}

// Collects the texts of the note part, which the tests search by prefix with anyStarts.
std::vector<std::string> notes(const FigureLayout& layout) {
    std::vector<std::string> texts;
    for (const TextPrim* t : all<TextPrim>(layout))
        if (t->part == Part::note) texts.push_back(t->text);
    return texts;
}

// rfind(start, 0) can only match at position 0, so this is a prefix test; an empty list gives
// false.
bool anyStarts(const std::vector<std::string>& texts, const std::string& start) {
    for (const std::string& t : texts)
        if (t.rfind(start, 0) == 0) return true;
    return false;
}

// Whether a curve of the layout passes through `box`, tried every half pixel along it.
bool curveThrough(const FigureLayout& layout, const Rect& box) {
    for (const LinePrim* l : all<LinePrim>(layout)) {
        // Only curves count, so the reference line itself and legend swatches never count as
        // crossing the reference label.
        if (l->part != Part::curve) continue;
        for (const auto& run : l->runs) {
            for (std::size_t i = 1; i < run.size(); ++i) {
                const double length = std::hypot(run[i].x - run[i - 1].x, run[i].y - run[i - 1].y);
                // Samples lie half a pixel apart along the segment: one 10 pixels long steps t by
                // 0.05. The max(1.0, …) keeps a zero-length segment from dividing by zero.
                for (double t = 0; t <= 1; t += 0.5 / std::max(1.0, length))
                    if (inside({run[i - 1].x + t * (run[i].x - run[i - 1].x),
                                run[i - 1].y + t * (run[i].y - run[i - 1].y)},
                               box))
                        return true;
            }
        }
    }
    // A run of a single point has no segment, so it is never tested against the box.
    return false;
}

TEST(Layout, TheRatioViewHasALogAxisOfFactorsAndALabelledLineAtOneInsideThePlot) {
    // Each case builds its own data; labelBeside says which one of the two places the reference
    // label must land in.
    struct Case {
        const char* name;
        std::function<FigureData()> make;
        bool labelBeside;  // beside the line, or (no clear place) in the legend
    };
    const Case cases[] = {
        {"relative to a routine: room beside the line", [] { return sampleRatioFigure(false); },
         true},
        {"two runs, curves along the line: the legend names it",
         [] { return sampleRatioFigure(true); }, false},
        {"log even when asked linear, and no growth view",
         [] {
             // Asking for a linear time axis and a growth divisor must change nothing here: the
             // axis title below must still end in " (log scale)".
             FigureData d = sampleRatioFigure(false);
             d.logTime = false;
             d.per = GrowthDivisor::nSquared;
             return d;
         },
         true},
        {"every ratio above 1",
         [] {
             // With no ratio below 1, the line at 1 must still fall inside the plot, so the axis
             // range has to reach down to 1 on its own.
             FigureData d = sampleRatioFigure(false);
             d.series.erase(d.series.begin() + 2);  // Shell sort, the one below 1
             return d;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FigureData data = c.make();
        const FigureLayout layout = layoutFigure(data, 1200, 750);
        const Rect& plot = layout.plot;
        std::vector<const LinePrim*> lines;
        for (const LinePrim* l : all<LinePrim>(layout))
            if (l->part == Part::reference) lines.push_back(l);
        // Exactly one reference line, drawn as a single unbroken run.
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0]->runs.size(), 1u);
        const Point a = lines[0]->runs[0].front(), b = lines[0]->runs[0].back();
        EXPECT_DOUBLE_EQ(a.y, b.y) << "level";
        EXPECT_DOUBLE_EQ(a.x, plot.left);
        EXPECT_DOUBLE_EQ(b.x, plot.right);
        // The line at 1 must sit more than a pixel inside the plot's top and bottom; y grows
        // downward, since top is the smaller value.
        EXPECT_TRUE(a.y > plot.top + 1 && a.y < plot.bottom - 1) << "inside the plot";
        // Every value label a factor, x1 among them and level with the line.
        bool one = false;
        std::string axisTitle;
        for (const TextPrim* t : all<TextPrim>(layout)) {
            // Labels anchored at their end are the value labels along the y axis.
            if (t->part == Part::label && t->anchor == Anchor::end) {
                EXPECT_EQ(t->text.rfind(times, 0), 0u) << t->text;
                if (t->text == times + "1") {
                    one = true;
                    // With at.y as the baseline, at.y minus half the ascent is the text's middle,
                    // which must lie within a pixel of the line.
                    EXPECT_NEAR(t->at.y - t->ascent / 2, a.y, 1);
                }
            }
            // The vertical text is taken as the axis title; if there were several, the last one
            // would be kept.
            if (t->vertical) axisTitle = t->text;
        }
        EXPECT_TRUE(one);
        EXPECT_EQ(axisTitle, data.ratioTitle + " (log scale)");
        // The label: beside the line, clear of every curve, or in the legend.
        const TextPrim* beside = nullptr;
        for (const TextPrim* t : all<TextPrim>(layout))
            if (t->part == Part::reference) beside = t;
        const std::vector<std::string> legend = legendTexts(layout);
        const bool inLegend =
            std::find(legend.begin(), legend.end(), data.referenceLabel) != legend.end();
        // The label appears in exactly one place, beside the line or in the legend, never in both
        // and never in neither.
        EXPECT_EQ(beside != nullptr, c.labelBeside);
        EXPECT_EQ(inLegend, !c.labelBeside);
        if (beside) {
            EXPECT_EQ(beside->text, data.referenceLabel);
            const Rect box = textBox(*beside);
            // Both corners of the label's box must lie within the plot.
            EXPECT_TRUE(inside({box.left, box.top}, plot) && inside({box.right, box.bottom}, plot));
            EXPECT_FALSE(curveThrough(layout, box)) << "a curve through the line's label";
            // The box edge nearer the line must be closer than one box height: a box 14 high with
            // its top 10 below the line passes.
            EXPECT_LT(std::min(std::fabs(box.top - a.y), std::fabs(box.bottom - a.y)), box.height())
                << "next to the line";
        }
    }
    // No label asked: the line alone.
    FigureData data = sampleRatioFigure(true);
    // With no label, no text takes the reference part, and the legend holds only the routines plus
    // the band's entry, which comes from the sample's bandLabel.
    data.referenceLabel.clear();
    const FigureLayout layout = layoutFigure(data, 1200, 750);
    for (const TextPrim* t : all<TextPrim>(layout))
        EXPECT_NE(t->part, Part::reference);
    EXPECT_EQ(legendTexts(layout).size(), data.series.size() + 1) << "routines and the band";
}

TEST(Layout, RatioMarksAreFilledWhereToldApartFromOneAndHollowWhereNot) {
    struct Case {
        const char* name;
        bool intervals;
        // Traced for the first case: only 1.05's interval, 0.95 to 1.15, holds 1, so only the
        // third mark is hollow. When toldApart is given it decides instead, whether or not
        // intervals exist; when neither is given, every mark is filled and no note appears.
        std::vector<bool> toldApart;
        std::vector<bool> hollow;
        bool note;
    };
    // Ratios 1.2 (1.1 to 1.3), 0.8 (0.7 to 0.9) and 1.05 (0.95 to 1.15).
    const Case cases[] = {
        {"by the interval", true, {}, {false, false, true}, true},
        {"by the program's test, which can differ",
         true,
         {true, false, true},
         {false, true, false},
         true},
        {"the test without intervals", false, {false, true, true}, {true, false, false}, true},
        {"nothing to tell by: all filled, no note", false, {}, {false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FigureData data;
        data.value = ValueKind::ratio;
        FigureSeries s;
        s.name = "Merge Sort";
        // The fourth built-in look, which is merge sort's.
        s.colour = routineLook(3).colour;
        s.x = {1000, 2000, 3000};
        s.y = {1.2, 0.8, 1.05};
        if (c.intervals) {
            s.low = {1.1, 0.7, 0.95};
            s.high = {1.3, 0.9, 1.15};
        }
        s.toldApart = c.toldApart;
        data.series = {s};
        const FigureLayout layout = layoutFigure(data, 1200, 750);
        std::vector<bool> hollow;
        for (const MarkerPrim* m : all<MarkerPrim>(layout)) {
            if (m->part != Part::marker) continue;
            hollow.push_back(m->hollow);
            // A mark's hover text says it cannot be told apart exactly when the mark is hollow.
            EXPECT_EQ(m->hover.find("cannot be told") != std::string::npos, m->hollow) << m->hover;
        }
        EXPECT_EQ(hollow, c.hollow);
        EXPECT_EQ(anyStarts(notes(layout), "Hollow marks cannot be told apart"), c.note);
    }
}

TEST(Layout, DisturbedPointsAreHollowOnATimeAxisAndRingedInTheRatioView) {
    for (const bool ratio : {false, true}) {
        SCOPED_TRACE(ratio ? "ratio" : "time");
        // The ratio sample is built with compare false, so no point starts out disturbed; only the
        // line below flags one.
        FigureData data = ratio ? sampleRatioFigure(false, 4) : sampleFigure(4);
        // Laid out before any point is flagged, as the baseline for positions, hollowness and
        // notes.
        const FigureLayout plain = layoutFigure(data, 1200, 750);
        data.series[1].disturbed = {false, true};  // shorter than the points: the rest are not
        const FigureLayout layout = layoutFigure(data, 1200, 750);
        std::vector<const MarkerPrim*> before, after, rings;
        for (const MarkerPrim* m : all<MarkerPrim>(plain))
            if (m->part == Part::marker) before.push_back(m);
        for (const MarkerPrim* m : all<MarkerPrim>(layout)) {
            if (m->part != Part::marker) continue;
            (m->ring ? rings : after).push_back(m);
        }
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Markers come series by series, four points each, so series 1's second point is
            // marker 4 + 1 = 5.
            const bool flagged = after[i]->series == 1 && i == 4 + 1;
            SCOPED_TRACE(after[i]->hover);
            // The note takes room from the axes: the same place within them.
            EXPECT_NEAR((after[i]->at.y - layout.plot.top) / layout.plot.height(),
                        (before[i]->at.y - plain.plot.top) / plain.plot.height(), 0.01)
                << "where its value puts it";
            EXPECT_EQ(after[i]->hover.find("interrupted") != std::string::npos, flagged);
            // On a time axis hollow says disturbed; in the ratio view it keeps saying whether
            // the ratio is told from 1.
            EXPECT_EQ(after[i]->hollow, ratio ? before[i]->hollow : flagged);
        }
        if (ratio) {
            ASSERT_EQ(rings.size(), 1u);
            EXPECT_DOUBLE_EQ(rings[0]->at.x, after[5]->at.x);
            EXPECT_DOUBLE_EQ(rings[0]->at.y, after[5]->at.y);
            // The ring must be more than 1.5 times the mark's radius, so it surrounds the mark
            // rather than covering it.
            EXPECT_GT(rings[0]->radius, 1.5 * after[5]->radius) << "around the mark, not on it";
        } else {
            EXPECT_TRUE(rings.empty());
        }
        EXPECT_TRUE(anyStarts(notes(layout), ratio ? "Ringed marks" : "Hollow marks"));
        EXPECT_FALSE(anyStarts(notes(plain), ratio ? "Ringed marks" : "Hollow marks"));
    }
}

TEST(Layout, RunsOverlaidKeepEachRoutinesLookAndTakeADashEach) {
    struct Case {
        const char* name;
        int runs, routines;
        std::vector<std::string> legend;  // the band's entry left out
    };
    // The separator between a routine's name and its run's label in a legend entry, used when one
    // routine is drawn from several runs.
    const std::string dash = " \xE2\x80\x94 ";
    const Case cases[] = {
        {"one routine from three runs: an entry per curve",
         3,
         1,
         {"Insertion Sort" + dash + "laptop 2026-12-01",
          "Insertion Sort" + dash + "laptop 2026-12-08",
          "Insertion Sort" + dash + "desk 2026-12-09"}},
        {"five routines from four runs: routines, then runs",
         4,
         5,
         {"Insertion Sort", "Binary Insertion Sort", "Shell Sort", "Merge Sort", "Quick Sort",
          "laptop 2026-12-01", "laptop 2026-12-08", "desk 2026-12-09", "desk 2026-12-10"}},
        {"one run named: as a figure of one run",
         1,
         2,
         {"Insertion Sort", "Binary Insertion Sort"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FigureData data = sampleOverlayFigure(c.runs, c.routines, false);
        const FigureLayout layout = layoutFigure(data, 1200, 750);
        const Metrics m(1200, 750);
        // A run's dash pattern scaled by the line width that Metrics gives a 1200 by 750 figure,
        // in the same units as the laid-out lines.
        const auto scaled = [&](int run) {
            std::vector<double> d = runDash(run);
            for (double& v : d)
                v *= m.line;
            return d;
        };
        std::set<std::vector<double>> dashes;
        for (const LinePrim* l : all<LinePrim>(layout)) {
            // Lines with no series, such as a run's legend entry, are not tied to a routine.
            if (l->series < 0) continue;
            const FigureSeries& s = data.series[l->series];
            if (l->part == Part::curve) {
                // A single run passes -1 to runDash, so a one-run figure draws its curves as a
                // figure of one run would.
                EXPECT_EQ(l->dash, scaled(c.runs > 1 ? s.run : -1)) << s.name << " " << s.run;
                dashes.insert(l->dash);
            }
            // Only the red channel is compared with the series' colour.
            EXPECT_EQ(l->colour.r, s.colour.r) << "the routine's colour";
        }
        // The distinct dash patterns among the curves number one per run, or exactly one when only
        // one run is shown.
        EXPECT_EQ(static_cast<int>(dashes.size()), c.runs > 1 ? c.runs : 1) << "a dash per run";
        EXPECT_EQ(legendTexts(layout), c.legend);
        // A run's entry: its dash in ink; a curve's entry among several runs: its run's dash.
        for (const LinePrim* l : all<LinePrim>(layout)) {
            if (l->part != Part::legend) continue;
            // With a single routine, each curve has its own legend entry, drawn in its run's dash.
            if (l->series >= 0 && c.routines == 1) {
                EXPECT_EQ(l->dash, scaled(data.series[l->series].run));
            }
            // A run's own entry carries a dash, and that dash must be one that some curve uses.
            if (l->series < 0 && !l->dash.empty()) {
                EXPECT_NE(dashes.count(l->dash), 0u) << "a run's entry in a dash of the curves";
            }
        }
    }
}

}  // namespace
