// The routines' bands, curves and markers, the open marks for times of 0, and the note on them.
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
};

// Every routine's band (or whisker, for a lone point), then every curve, then every marker, so
// that no band covers another routine's curve. A time a log axis cannot show (0) breaks the curve
// and is drawn as an open marker on the plot's bottom edge.
void drawSeries(Drawing& d, const FigureData& data, const PlotArea& area, const Metrics& m);

// How far inside the plot's bottom edge the least time shown lies: further with open marks,
// which sit on the edge below it.
double timeInset(const Metrics& m, bool openMarks);

// The note at the figure's foot that says what the open marks are, in lines across the figure.
struct ZeroNote {
    std::vector<std::string> lines;  // none without open marks
    double height = 0;               // the lines' spacing, all of them
};

ZeroNote planZeroNote(Drawing& d, bool openMarks, const Metrics& m, double figureWidth);
void drawZeroNote(Drawing& d, const ZeroNote& note, const Metrics& m, double figureHeight);

}  // namespace kestrova
