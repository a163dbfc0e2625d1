// The routines' bands, curves and markers, the open, hollow and ringed marks, and the notes on
// them.
#pragma once

#include <string>
#include <vector>

#include "drawing.h"
#include "figure.h"
#include "layout.h"
#include "metrics.h"

namespace kestrova {

// Where the routines are drawn: inside `plot`, along the two scales.
struct PlotArea {
    Rect plot;
    Scale keys, times;
    bool oneSize = false;  // every point at one size: each routine is moved a little aside
    const char* per = "";  // what a time is per, in the growth view: " per key"
};

// What a divided time is per, for the values shown on hover: " per key", " per n log2 n".
const char* growthPer(GrowthDivisor per);

// Every routine's band (or whisker, for a lone point), then every curve, then every marker, so
// that no band covers another routine's curve. A time a log axis cannot show (0) breaks the curve
// and is drawn as an open marker on the plot's bottom edge. Each run's curves in its dash.
void drawSeries(Drawing& d, const FigureData& data, const PlotArea& area, const Metrics& m);

// A series' name for its legend entry and hover: "Quick Sort", or with its run among several,
// "Quick Sort \u2014 laptop 2026-12-01".
std::string seriesLabel(const FigureData& data, const FigureSeries& s);

// How far inside the plot's bottom edge the least time shown lies: further with open marks,
// which sit on the edge below it.
double timeInset(const Metrics& m, bool openMarks);

// The notes at the figure's foot, in lines across the figure: what the open marks are, what a
// flat curve means in the growth view, what filled and hollow mean in the ratio view, what a
// disturbed point's mark is, and the data's own notes.
struct FigureNotes {
    std::vector<std::string> lines;  // none without notes
    double height = 0;               // the lines' spacing, all of them
};

FigureNotes planNotes(Drawing& d, const FigureData& data, bool openMarks, const Metrics& m,
                      double figureWidth);
void drawNotes(Drawing& d, const FigureNotes& notes, const Metrics& m, double figureHeight);

}  // namespace kestrova
