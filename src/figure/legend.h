// The legend planned once (side, rows or columns, each entry's place, box), then drawn from it.
#pragma once

#include <string>
#include <vector>

#include "cairo_text.h"
#include "drawing.h"
#include "figure.h"
#include "layout.h"
#include "metrics.h"

namespace kestrova {

// Right of the axes, in columns as tall as the axes; or above them, in rows across the figure.
enum class LegendSide { right, above };

// An entry is a routine's (series >= 0: its line, dash and marker), a run's (run >= 0 alone: its
// dash in ink), or the bands' swatch (both -1).
struct LegendEntry {
    int series = -1;         // the routine's index in FigureData::series
    int run = -1;            // the run's index in FigureData::runs, for a run's entry
    bool dashed = false;     // a routine's entry drawn in its run's dash (runs not listed apart)
    bool reference = false;  // the ratio view's line at 1, where no place beside it was clear
    std::string name;
    double width = 0;  // sample, gap and name
    int row = 0;       // above the axes: the row it is in, and where in it it starts
    double x = 0;      //   (from the legend's left)
    Point at{0, 0};    // once placed: the sample's left end, on the top of its row
};

struct LegendPlan {
    LegendSide side = LegendSide::right;
    double row = 0;                    // an entry's height
    double sample = 0;                 // length of a line sample, and of the bands' swatch
    double entryWidth = 0;             // of the widest entry: a column's width
    double spaceAbove = 0;             // what the legend takes between the titles and the axes
    std::vector<LegendEntry> entries;  // the routines in order, then the bands' entry
    Rect box;                          // once placed; empty without entries
};

// Measures the entries and decides the legend's side: right of the axes while its widest entry
// leaves them most of the figure's width, above them otherwise, where its rows are broken here.
// The bands get an entry when `anyBand` and the data name them. With several runs overlaid, up to
// six curves get an entry each, "Quick Sort \u2014 laptop 2026-12-01" in its dash; more get one
// entry per routine (its first series, solid) and then one per run (its dash in ink), since four
// runs of five routines would be twenty entries to match by eye.
// `reference`: the name of the ratio view's line at 1, for an entry after the bands'; empty: none.
LegendPlan planLegend(const FigureData& data, bool anyBand, const Metrics& m, TextMeasure& measure,
                      double figureWidth, const std::string& reference = std::string());

// Places the legend's box and every entry once the axes' top and bottom are known: above the
// axes with a gap below it, or at the figure's right edge from the axes' top, in as many
// columns as the axes' height needs.
void placeLegend(LegendPlan& plan, const Rect& plot, const Metrics& m, double figureWidth);

// Draws a placed legend: each routine's line and marker, each run's dash, the bands' swatch, the
// names.
void drawLegend(Drawing& d, const LegendPlan& plan, const FigureData& data, const Metrics& m);

}  // namespace kestrova
