// The figure's lengths, all following from its size, and the scales that turn values into pixels.
#pragma once

#include <limits>

#include "figure.h"

namespace kestrova {

// Every length of the figure follows from one unit, a little more than the tick labels' text
// size. On screen it grows with the figure: text keeps its share of a figure drawn larger, and
// stays readable when smaller. The other styles fix it, and the line widths, for where the
// figure is seen, whatever its size; and no text is smaller than the style's least size.
struct Metrics {
    Metrics(double width, double height, FigureStyle style = FigureStyle::screen);
    double unit, title, subtitle, tick, axisTitle, legend, note;
    double margin, gap, tickLength, minorLength;
    double line, frame, grid, marker, inset;
    double reference;  // the ratio view's line at 1: a little heavier than the frame
    // The least white between two key labels. A paper figure's axis is a column wide: with a
    // screen's gap it kept two labels, too few to read a size off.
    double keyLabelGap;
};

// Values to pixels along one axis. `from` and `to` are the pixels of `lo` and `hi`.
struct Scale {
    bool log = false;
    double lo = 0, hi = 1, from = 0, to = 1;

    double t(double v) const;  // the value, or its logarithm on a log axis
    double operator()(double v) const;
    double pixelsPerUnit() const;  // per decade on a log axis
};

// The range the data cover, in values.
struct Range {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v);
    bool empty() const { return !(hi >= lo); }
};

// A scale that puts [data.lo, data.hi] `inset` pixels inside [from, to]; on a short axis the
// inset shrinks to a quarter of its length.
Scale fitScale(bool log, Range data, double from, double to, double inset);

}  // namespace kestrova
