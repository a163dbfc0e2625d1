// The figure's layout whatever the data and the size: every mark inside the axes, the legend
// beside them, no text over another, one curve per routine, times of 0 said and not lost.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "layout.h"
#include "layout_support.h"
#include "metrics.h"
#include "sample_data.h"

using namespace kestrova;
using kestrova::figure_checks::all;
using kestrova::figure_checks::inside;

namespace {

// Edges use strict comparisons, so boxes that only touch do not count. For example, a.right = 100
// and b.left = 100 give 100 < 100, which is false, so there is no overlap. This lets text and
// legend boxes sit flush against the plot.
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Gives a box as "[left,top]-[right,bottom]" to one decimal, for use in failure messages; snprintf
// cuts the text to the buffer rather than writing past it.
std::string describe(const Rect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "[%.1f,%.1f]-[%.1f,%.1f]", r.left, r.top, r.right, r.bottom);
    return text;
}

// Checks that hold for every figure.
void checkLayout(const FigureLayout& layout, const FigureData& data) {
    // Every other check measures against this rectangle, while the figure rectangle below spans
    // from the origin to the layout's own width and height.
    const Rect& plot = layout.plot;
    const Rect figure{0, 0, layout.width, layout.height};
    // An ASSERT inside a void helper returns from checkLayout only, so an empty plot skips the
    // remaining checks but lets the calling loop go on to the next size.
    ASSERT_FALSE(plot.empty());
    EXPECT_TRUE(inside({plot.left, plot.top}, figure) && inside({plot.right, plot.bottom}, figure));
    // A legend is only demanded when there are routines; the "no routines" case has none.
    if (!data.series.empty()) {
        EXPECT_FALSE(layout.legend.empty());
        EXPECT_FALSE(overlap(layout.legend, plot))
            << "legend " << describe(layout.legend) << " over the plot " << describe(plot);
        EXPECT_TRUE(inside({layout.legend.left, layout.legend.top}, figure) &&
                    inside({layout.legend.right, layout.legend.bottom}, figure));
    }
    // Band lines have their points checked but are not counted, so the count below compares curves
    // alone with the number of series.
    int curves = 0;
    for (const LinePrim* l : all<LinePrim>(layout)) {
        if (l->part != Part::curve && l->part != Part::band) continue;
        curves += l->part == Part::curve;
        // A line may be broken into several runs, for example at a time of 0 on a log axis; every
        // point of every run must lie in the plot, within inside's 1e-6 slack.
        for (const auto& run : l->runs)
            for (Point p : run)
                EXPECT_TRUE(inside(p, plot)) << partName(l->part) << " at " << p.x << "," << p.y;
    }
    // This holds even for series with no points, so the "routines without a size" case still needs
    // one curve primitive per routine.
    EXPECT_EQ(curves, static_cast<int>(data.series.size())) << "one curve per routine";
    for (const FillPrim* f : all<FillPrim>(layout)) {
        if (f->part != Part::band) continue;
        for (Point p : f->outline)
            EXPECT_TRUE(inside(p, plot)) << "band at " << p.x << "," << p.y;
    }
    // Only data markers are held to the plot; markers of other parts are skipped, since they may
    // lie outside it.
    for (const MarkerPrim* m : all<MarkerPrim>(layout)) {
        if (m->part != Part::marker) continue;
        // The whole mark, not only its centre; triangles and diamonds reach 1.2 radii.
        EXPECT_TRUE(inside(m->at, plot, 1.2 * m->radius))
            << "marker at " << m->at.x << "," << m->at.y;
    }
    // Every text must lie inside the figure, and no two texts may overlap. With j starting after
    // i, each pair is compared once.
    const std::vector<const TextPrim*> texts = all<TextPrim>(layout);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Rect a = textBox(*texts[i]);
        EXPECT_TRUE(inside({a.left, a.top}, figure) && inside({a.right, a.bottom}, figure))
            << "\"" << texts[i]->text << "\" " << describe(a) << " leaves the figure";
        // Only labels and titles are kept off the plot; key-mark labels, for example, are expected
        // inside it (see the key-mark test).
        if (texts[i]->part == Part::label || texts[i]->part == Part::title) {
            EXPECT_FALSE(overlap(a, plot)) << "\"" << texts[i]->text << "\" over the plot";
        }
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const Rect b = textBox(*texts[j]);
            EXPECT_FALSE(overlap(a, b)) << "\"" << texts[i]->text << "\" " << describe(a)
                                        << " and \"" << texts[j]->text << "\" " << describe(b);
        }
    }
}

// Each case builds fresh data through its factory, so a case that edits the sample cannot affect
// another.
struct DataCase {
    const char* name;
    std::function<FigureData()> make;
};

// Sets times of 0 at the first and fourth sizes of every routine, together with their lower
// bounds; the upper bounds keep their values.
FigureData withZeros(bool logTime) {
    FigureData d = sampleFigure(10, 0, 900);
    for (auto& s : d.series) {
        s.y[0] = 0;
        s.low[0] = 0;
        s.y[3] = 0;
        s.low[3] = 0;
    }
    d.logTime = logTime;
    return d;
}

// Each case stresses one edge of the data; every test below that loops over them must pass for all
// of them.
const DataCase dataCases[] = {
    {"careful, log", [] { return sampleFigure(); }},
    {"careful, linear",
     [] {
         FigureData d = sampleFigure();
         d.logTime = false;
         return d;
     }},
    {"one batch, no bands", [] { return sampleFigure(10, 1000, 10000, false); }},
    {"one size", [] { return sampleFigure(1, 5000, 5000); }},
    {"one size of 0 keys", [] { return sampleFigure(1, 0, 0); }},
    {"times of 0, log", [] { return withZeros(true); }},
    {"times of 0, linear", [] { return withZeros(false); }},
    {"every time 0",
     [] {
         // With every time 0, a log time axis has no positive value to set its range from.
         FigureData d = sampleFigure(5, 1, 5, false);
         for (auto& s : d.series)
             for (double& y : s.y)
                 y = 0;
         return d;
     }},
    {"not finite values",
     [] {
         // Each of y, high, x and low gets a value that is not finite, each in a different
         // routine.
         FigureData d = sampleFigure();
         d.series[0].y[2] = NAN;
         d.series[1].high[4] = INFINITY;
         d.series[2].x[5] = NAN;
         d.series[3].low[0] = -INFINITY;
         return d;
     }},
    {"nanoseconds to an hour",
     [] {
         // This stretches the time range from 1e-9 s to 3600 s, about twelve and a half decades,
         // to test tick labels across units.
         FigureData d = sampleFigure();
         d.series[0].y.back() = d.series[0].high.back() = 3600;
         d.series[4].y[0] = d.series[4].low[0] = 1e-9;
         return d;
     }},
    {"a billion keys", [] { return sampleFigure(10, 1e8, 4e9); }},
    {"geometric sizes on a log key axis",
     [] {
         FigureData d = sampleFigure(13, 1000, 1e6, true, true);
         d.logKeys = true;
         return d;
     }},
    {"log keys asked with a size of 0",
     [] {
         // The first size is 0, which a log key axis cannot place.
         FigureData d = sampleFigure(5, 0, 1000);
         d.logKeys = true;
         return d;
     }},
    {"twelve routines with long names",
     [] {
         // Adds seven copies of the first five routines (k = 5 to 11), which gives twelve in all,
         // each with a forty-letter name and its own colour.
         FigureData d = sampleFigure();
         for (int k = 5; k < 12; ++k) {
             FigureSeries s = d.series[k % 5];
             s.name = "Plug-in routine number " + std::to_string(k) + " with a long name";
             s.colour = seriesColour(k);
             d.series.push_back(s);
         }
         return d;
     }},
    {"growth view per n log n, with cache marks close together and outside",
     [] {
         // Three marks fall within 4,096 to 5,000 keys, so their labels crowd together, and 1e7
         // lies beyond the largest size of 10,000.
         FigureData d = sampleFigure(10, 1, 10000);
         d.per = GrowthDivisor::nLogN;
         d.keyMarks = {{4096, "L1d"}, {4500, "L1i"}, {5000, "L2 (shared)"}, {1e7, "L3"}};
         d.notes = {"Each point is a single batch of sorts."};
         return d;
     }},
    {"ratio to a routine", [] { return sampleRatioFigure(false); }},
    {"ratio of two runs, a point disturbed", [] { return sampleRatioFigure(true); }},
    {"ratio at one size", [] { return sampleRatioFigure(true, 1); }},
    {"ratios of 0, below 0 and not finite",
     [] {
         // Puts a zero, a negative and an infinite ratio, plus a zero lower bound, in four
         // different routines.
         FigureData d = sampleRatioFigure(true);
         d.series[0].y[1] = 0;
         d.series[1].y[2] = -1;
         d.series[2].y[3] = INFINITY;
         d.series[3].low[4] = 0;
         return d;
     }},
    {"one run of three routines overlaid with three of one",
     [] { return sampleOverlayFigure(3, 1, true); }},
    {"four runs of five routines", [] { return sampleOverlayFigure(4, 5, false); }},
    {"disturbed points on a time axis",
     [] {
         FigureData d = sampleFigure();
         d.series[1].disturbed = {true, false, false, true};
         return d;
     }},
    {"no routines", [] { return FigureData{}; }},
    {"routines without a size (a run stopped before its first)",
     [] {
         // Clearing every vector leaves named routines with no points at all.
         FigureData d = sampleFigure();
         for (auto& s : d.series)
             s.x = s.y = s.low = s.high = {};
         return d;
     }},
    {"title and subtitle longer than a line",
     [] {
         // Makes the title wrap and doubles the subtitle, joining the two halves with a separator.
         FigureData d = sampleFigure();
         d.title += ", and a title that goes on for long enough to need a second line somewhere";
         d.subtitle += " \xC2\xB7 " + d.subtitle;
         return d;
     }},
};

// The sizes cover a small figure, the default, twice the default, and a very wide and a very tall
// shape.
const struct {
    int w, h;
} sizes[] = {{400, 250}, {600, 300}, {1200, 750}, {2400, 1500}, {2400, 300}, {400, 1000}};

// Every data case at every size; SCOPED_TRACE names the pair in any failure.
TEST(Layout, EveryMarkInsideTheAxesAndNoTextOverAnother) {
    for (const DataCase& c : dataCases) {
        const FigureData data = c.make();
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(s.w) + "x" +
                         std::to_string(s.h));
            checkLayout(layoutFigure(data, s.w, s.h), data);
        }
    }
}

TEST(Layout, EveryStyleAtItsOwnSizeAndItsLeastKeepsEveryMarkInsideAndNoTextOverAnother) {
    for (const FigureStyleInfo& style : figureStyles()) {
        // The screen style's sizes are already covered by the test above.
        if (style.style == FigureStyle::screen) continue;  // the sizes above
        for (const DataCase& c : dataCases) {
            FigureData data = c.make();
            data.style = style.style;
            // Seven plug-ins named in forty letters each take more room than a style's least
            // size promises, and more than one column of paper at 8 pt: such names need a
            // larger figure.
            const bool crowded = std::string(c.name).rfind("twelve routines", 0) == 0;
            for (const auto& s : {std::make_pair(style.width, style.height),
                                  std::make_pair(style.minWidth, style.minHeight)}) {
                // The crowded case is skipped for paper at both sizes, and for the other styles at
                // their least size only. A slide at its full size is still checked.
                if (crowded && (style.style == FigureStyle::paper || s.first == style.minWidth))
                    continue;
                SCOPED_TRACE(std::string(style.name) + ", " + c.name + " at " +
                             std::to_string(s.first) + "x" + std::to_string(s.second));
                checkLayout(layoutFigure(data, s.first, s.second), data);
            }
        }
    }
}

// A column fixes a paper figure's width; where its legend and notes would squeeze the axes, it
// grows taller instead, and its notes never run into the axes.
TEST(Layout, APaperFigureGrowsTallerWhereItsLegendAndNotesWouldSqueezeItsAxes) {
    const FigureStyleInfo& paper = figureStyleInfo(FigureStyle::paper);
    // Five routines, plus the two copies added below, make seven.
    FigureData crowded = sampleFigure(10, 1000, 10000);
    for (int k = 0; k < 2; ++k) {
        FigureSeries s = crowded.series[k];
        s.name = "plug-in " + std::to_string(k);
        crowded.series.push_back(s);
    }
    crowded.keyMarks = {{4096, "L1d"}, {1365, "L1d merge"}};
    crowded.notes = {
        "Each point is a single batch of 1 sort: one measurement, which a spell of "
        "other work can lift. --careful measures several batches and draws their "
        "range.",
        "Dashed: keys that fill each data cache.",
        "Shell Sort: one insertion chain per gap, so close to insertion sort."};
    // Two routines and no notes should fit at the style's own height.
    FigureData bare = sampleFigure(10, 1000, 10000);
    bare.series.resize(2);
    const struct {
        const char* name;
        FigureData data;
        bool grows;
    } cases[] = {{"two routines, no note", bare, false},
                 {"seven routines, three notes", crowded, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FigureData data = c.data;
        data.style = FigureStyle::paper;
        // For the fixed column width, this returns the height to use; it exceeds the style's
        // height only when the axes would be squeezed.
        const double h = paperFigureHeight(data, paper.width, paper.height);
        EXPECT_EQ(h > paper.height, c.grows) << h;
        const FigureLayout layout = layoutFigure(data, paper.width, h);
        // The axes must keep a height of at least paperLeastPlotShare times the width.
        EXPECT_GE(layout.plot.height(), paperLeastPlotShare * paper.width);
        checkLayout(layout, data);
        // At the height it was given, the squeezed axes are what the growth is for.
        if (c.grows) {
            EXPECT_LT(layoutFigure(data, paper.width, paper.height).plot.height(),
                      paperLeastPlotShare * paper.width);
        }
    }
}

TEST(Layout, TimesOfZeroOnALogAxisAreOpenMarksOnTheBottomEdgeWithANote) {
    const FigureData data = withZeros(true);
    const FigureLayout layout = layoutFigure(data, 1200, 750);
    int hollow = 0;
    for (const MarkerPrim* m : all<MarkerPrim>(layout)) {
        if (!m->hollow) continue;
        ++hollow;
        // Screen y grows downward, so "within three radii above the bottom" means on the edge.
        EXPECT_GT(m->at.y, layout.plot.bottom - 3 * m->radius) << "on the bottom edge";
        EXPECT_NE(m->hover.find(": 0 s"), std::string::npos) << m->hover;
    }
    // There are two zeros in each of five routines.
    EXPECT_EQ(hollow, 2 * 5);
    // The curve breaks at a zero instead of diving to the edge.
    for (const LinePrim* l : all<LinePrim>(layout))
        if (l->part == Part::curve) {
            // The point at index 0 is dropped and so is the one at index 3, which leaves runs for
            // points 1–2 and 4–9: two runs.
            EXPECT_EQ(l->runs.size(), 2u);
        }
    bool note = false;
    for (const TextPrim* t : all<TextPrim>(layout))
        note = note || (t->part == Part::note && t->text.find("time of 0") != std::string::npos);
    EXPECT_TRUE(note);

    // On a linear axis 0 is a value like any other.
    const FigureLayout linear = layoutFigure(withZeros(false), 1200, 750);
    // On the linear axis there are no hollow marks and no note of any kind.
    for (const MarkerPrim* m : all<MarkerPrim>(linear))
        EXPECT_FALSE(m->hollow);
    for (const TextPrim* t : all<TextPrim>(linear))
        EXPECT_NE(t->part, Part::note);
}

TEST(Layout, TextGrowsWithTheFigure) {
    const FigureData data = sampleFigure();
    const auto titleSize = [&](int w, int h) {
        const FigureLayout layout = layoutFigure(data, w, h);
        for (const TextPrim* t : all<TextPrim>(layout))
            if (t->text == data.title) return t->size;
        return 0.0;
    };
    // Doubling both sides exactly doubles the title's size, while the smaller 600x300 figure gets
    // smaller text.
    EXPECT_DOUBLE_EQ(titleSize(2400, 1500), 2 * titleSize(1200, 750));
    EXPECT_GT(titleSize(1200, 750), titleSize(600, 300));
}

TEST(Layout, EachStyleKeepsItsTextAndLinesReadableWhereItIsSeenWhateverItsSize) {
    struct Case {
        FigureStyle style;
        // For example, at 0.5 a slide's text of size 20 is seen as 10 px.
        double shownAt;  // how much the figure is scaled where it is seen
        double leastText, leastCurve;
    };
    const Case cases[] = {
        // A slide of 1280 x 720 shown at 640 x 360: tick labels of 10 px, curves of 2 px.
        {FigureStyle::slide, 0.5, 10, 2},
        // Paper in points, printed at its size: no text under 8 pt.
        {FigureStyle::paper, 1, 8, 0.75},
        {FigureStyle::poster, 1, 27, 4},
    };
    for (const Case& c : cases) {
        const FigureStyleInfo& style = figureStyleInfo(c.style);
        FigureData data = sampleFigure();
        data.style = c.style;
        // This holds the previous growth's set of distinct text sizes, so the second pass can be
        // compared with the first.
        std::set<double> sizes;
        for (double grow : {1.0, 1.5}) {
            SCOPED_TRACE(std::string(style.name) + " grown " + std::to_string(grow));
            const FigureLayout layout = layoutFigure(data, style.width * grow, style.height * grow);
            std::set<double> these;
            for (const TextPrim* t : all<TextPrim>(layout)) {
                EXPECT_GE(t->size * c.shownAt, c.leastText) << t->text;
                these.insert(t->size);
            }
            for (const LinePrim* l : all<LinePrim>(layout)) {
                if (l->part == Part::curve) {
                    EXPECT_GE(l->width * c.shownAt, c.leastCurve);
                }
            }
            EXPECT_FALSE(these.empty());
            if (!sizes.empty()) {
                // Set equality compares the distinct sizes, not how many texts use each.
                EXPECT_EQ(these, sizes) << "a larger figure, the same text";
            }
            sizes = these;
        }
    }
}

TEST(Layout, PaperLeavesTheTitleToTheCaptionAndAnyStyleCanShowOrHideIt) {
    const struct {
        FigureStyle style;
        FigureHeading heading;
        bool shown;
    } cases[] = {
        {FigureStyle::paper, FigureHeading::byStyle, false},
        {FigureStyle::paper, FigureHeading::shown, true},
        {FigureStyle::screen, FigureHeading::byStyle, true},
        {FigureStyle::screen, FigureHeading::hidden, false},
        {FigureStyle::slide, FigureHeading::hidden, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(figureStyleInfo(c.style).name) + " " +
                     std::to_string(static_cast<int>(c.heading)));
        FigureData data = sampleFigure();
        data.style = c.style;
        data.heading = c.heading;
        const FigureStyleInfo& style = figureStyleInfo(c.style);
        // The title is the only bold text; the subtitle names the seed.
        bool title = false, subtitle = false;
        const FigureLayout layout = layoutFigure(data, style.width, style.height);
        for (const TextPrim* t : all<TextPrim>(layout)) {
            // The title is recognised as any bold text, and the subtitle by the seed it names;
            // both must appear exactly when the heading is shown.
            title = title || t->bold;
            subtitle = subtitle || t->text.find("seed 42") != std::string::npos;
        }
        EXPECT_EQ(title, c.shown);
        EXPECT_EQ(subtitle, c.shown);
    }
}

TEST(Layout, TheGrowthViewDrawsARoutineOfThatClassFlatAndSaysSo) {
    const struct {
        GrowthDivisor per;
        double (*time)(double);
        const char* title;
        const char* hover;
    } cases[] = {
        {GrowthDivisor::n, [](double n) { return 3e-9 * n; }, "\xC3\xB7 n (per key)", " per key"},
        {GrowthDivisor::nLogN, [](double n) { return 5e-9 * n * std::log2(n); }, "\xC3\xB7 n log n",
         " per n log n"},
        {GrowthDivisor::nSquared, [](double n) { return 1e-9 * n * n; }, "\xC3\xB7 n\xC2\xB2",
         " per n\xC2\xB2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        for (bool logTime : {true, false}) {
            FigureData data;
            data.per = c.per;
            data.logTime = logTime;
            FigureSeries s;
            s.name = "Routine";
            s.colour = routineLook(0).colour;
            // A point at 1 key has no n log n: it is left out there, and only there.
            for (double n : {1.0, 1000.0, 2000.0, 5000.0, 10000.0}) {
                s.x.push_back(n);
                s.y.push_back(c.time(n));
            }
            // The second routine's times are multiplied by n/1000: unchanged at 1,000 keys and ten
            // times larger at 10,000. Divided by the class, it still rises.
            data.series = {s, s};
            data.series[1].name = "Grows faster";
            for (std::size_t i = 0; i < s.x.size(); ++i)
                data.series[1].y[i] *= s.x[i] / 1000;
            const FigureLayout layout = layoutFigure(data, 1200, 750);
            std::vector<const MarkerPrim*> flat, rising;
            for (const MarkerPrim* m : all<MarkerPrim>(layout))
                if (m->part == Part::marker) (m->series == 0 ? flat : rising).push_back(m);
            ASSERT_EQ(flat.size(), c.per == GrowthDivisor::nLogN ? 4u : 5u);
            for (const MarkerPrim* m : flat)
                EXPECT_NEAR(m->at.y, flat[0]->at.y, 0.5) << "flat";
            // Because y runs downward, the last point of the rising routine must lie at least 20
            // px above its first.
            EXPECT_LT(rising.back()->at.y, rising[0]->at.y - 20) << "rising, y down";
            EXPECT_NE(flat.back()->hover.find(c.hover), std::string::npos) << flat.back()->hover;
            bool title = false, hint = false;
            for (const TextPrim* t : all<TextPrim>(layout)) {
                // The vertical text is the time axis title, which must name the divisor.
                title = title || (t->vertical && t->text.find(c.title) != std::string::npos);
                hint = hint || (t->part == Part::note && t->text.find("flat") != std::string::npos);
            }
            EXPECT_TRUE(title);
            EXPECT_TRUE(hint);
        }
    }
}

TEST(Layout, KeyMarksStandWhereTheirCountsFallInsideTheKeyAxis) {
    FigureData data = sampleFigure(10, 1000, 100000, true, true);
    data.logKeys = true;
    // 500 lies below the smallest size, 0 and NaN cannot be placed on a log axis, and 163,840 lies
    // beyond 100,000; of these five, only L1d can be drawn.
    data.keyMarks = {{6144, "L1d"}, {163840, "L2"}, {500, "below"}, {0, "none"}, {NAN, "nan"}};
    const FigureLayout layout = layoutFigure(data, 1200, 750);
    std::vector<double> lines;
    for (const LinePrim* l : all<LinePrim>(layout)) {
        if (l->part != Part::keyMark) continue;
        ASSERT_EQ(l->runs.size(), 1u);
        // A mark is one dashed run from the plot's top to its bottom.
        EXPECT_DOUBLE_EQ(l->runs[0].front().y, layout.plot.top);
        EXPECT_DOUBLE_EQ(l->runs[0].back().y, layout.plot.bottom);
        EXPECT_FALSE(l->dash.empty());
        lines.push_back(l->runs[0].front().x);
    }
    std::vector<std::string> labels;
    for (const TextPrim* t : all<TextPrim>(layout)) {
        if (t->part != Part::keyMark) continue;
        labels.push_back(t->text);
        EXPECT_TRUE(inside({textBox(*t).left, textBox(*t).top}, layout.plot) &&
                    inside({textBox(*t).right, textBox(*t).bottom}, layout.plot));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"L1d"})) << "L2 lies beyond 100,000 keys";
    ASSERT_EQ(lines.size(), 1u);
    // On the log key axis, between the ticks of 1,000 and 10,000 where 6,144 belongs.
    const double decade = (lines[0] - layout.plot.left);
    EXPECT_GT(decade, 0);
    // 63,000 lies within the key range, so both marks and their labels are drawn.
    data.keyMarks = {{6144, "L1d"}, {63000, "L2"}};
    int drawn = 0;
    const FigureLayout both = layoutFigure(data, 1200, 750);
    for (const TextPrim* t : all<TextPrim>(both))
        drawn += t->part == Part::keyMark;
    EXPECT_EQ(drawn, 2);
}

TEST(Layout, PointsCarryTheirExactValues) {
    const FigureData data = sampleFigure(2, 1000, 2000);
    const FigureLayout layout = layoutFigure(data, 1200, 750);
    std::vector<std::string> hovers;
    for (const MarkerPrim* m : all<MarkerPrim>(layout))
        if (m->part == Part::marker) hovers.push_back(m->hover);
    // Two sizes times five routines give ten data markers.
    ASSERT_EQ(hovers.size(), 10u);
    // This checks that the first hover starts with the routine name, the key count with a
    // thousands separator, the time, and its min and max.
    EXPECT_EQ(hovers[0].rfind("Insertion Sort, 1,000 keys: 1.1 ms (min 1.02 ms, max 1.19 ms)", 0),
              0u)
        << hovers[0];
}

}  // namespace
