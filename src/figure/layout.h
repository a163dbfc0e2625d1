// The figure laid out once, as primitives in drawing order, for a given size. The SVG writer and
// the cairo writer only draw these, so every format shows the same figure.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "figure.h"

namespace kestrova {

struct Point {
    double x, y;  // pixels (points) from the top-left corner, y down
};

// What a primitive belongs to: the SVG names it as its class, and tests find marks by it.
enum class Part {
    background,
    grid,
    band,
    curve,
    marker,
    frame,
    tick,
    label,
    title,
    legend,
    note,
    keyMark,   // a marked key count's line and its label, inside the axes
    reference  // the ratio view's line at 1 and its label, inside the axes
};
const char* partName(Part part);

struct Rect {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool empty() const { return !(right > left && bottom > top); }
};

// Lines through each run of points; one primitive is one path, however many runs it has.
struct LinePrim {
    std::vector<std::vector<Point>> runs;
    Colour colour;
    double opacity = 1;
    double width = 1;
    // Lengths of dash, gap, dash, gap, ... repeated along the line; empty: a solid line. A dash
    // of a tenth of the width is a dot, from the round cap of a curve.
    std::vector<double> dash;
    int series = -1;  // the routine a curve belongs to; -1 for axes, ticks and grid
    Part part = Part::frame;
};

// A closed, filled outline (bands, swatches, the background).
struct FillPrim {
    std::vector<Point> outline;
    Colour colour;
    double opacity = 1;
    int series = -1;
    Part part = Part::band;
};

// A measured point. A hollow marker stands for a time the axis cannot show (0 on a log axis),
// a disturbed point's time, or in the ratio view a ratio that cannot be told from 1. A ring is
// an outline alone, drawn around a disturbed point's mark in the ratio view.
struct MarkerPrim {
    Point at;
    MarkerShape shape = MarkerShape::circle;
    double radius = 3;
    Colour colour;
    bool hollow = false;   // white inside its outline
    bool ring = false;     // its outline only, nothing filled
    double lineWidth = 1;  // of a hollow marker's or a ring's outline
    std::string hover;     // the exact values, where the format can show them
    int series = -1;
    Part part = Part::marker;
};

enum class Anchor { start, middle, end };

// One line of text; `at` is on its baseline, at its start, middle or end. Vertical text reads
// upwards (rotated a quarter turn anticlockwise about `at`).
struct TextPrim {
    std::string text;
    Point at;
    double size = 12;
    bool bold = false;
    Anchor anchor = Anchor::start;
    bool vertical = false;
    Colour colour;
    double width = 0;                // measured advance
    double ascent = 0, descent = 0;  // measured, for the text's box
    Part part = Part::label;
};

using Primitive = std::variant<FillPrim, LinePrim, MarkerPrim, TextPrim>;

struct FigureLayout {
    double width = 0, height = 0;
    Rect plot;                     // the axes' frame: every curve, band and marker lies inside it
    Rect legend;                   // outside the plot; empty without series
    std::vector<Primitive> items;  // in drawing order
};

// Lays out `data` at width x height. Every mark stays inside `plot` whatever the values; those
// that are not finite numbers are left out, and on a log time axis a time of 0 (or less) is
// drawn as a hollow marker on the plot's bottom edge, outside the curve, with a note below the
// axes that says so. In the ratio view a ratio of 0 or less is left out.
FigureLayout layoutFigure(const FigureData& data, double width, double height);

// The least height of a paper figure's axes, as a share of its width: below it a curve's rise
// can no longer be read against the time axis.
constexpr double paperLeastPlotShare = 0.4;

// The height a paper figure `width` wide is drawn at: `height`, or taller, in steps of 5 points
// up to twice `height`, where its legend and notes would leave the axes less than
// paperLeastPlotShare of the width. A column fixes a figure's width, not its height; squeezed,
// the notes would run into the axes.
double paperFigureHeight(const FigureData& data, double width, double height);

// Whether a line has round joins and caps: the curves, and a dashed legend sample, whose dots
// are round caps on the shortest dashes.
inline bool roundLine(const LinePrim& l) {
    return l.part == Part::curve || (l.part == Part::legend && !l.dash.empty());
}

// The box that a text covers (rotated for vertical text).
Rect textBox(const TextPrim& text);

// Corners of a marker's outline, clockwise; empty for a circle.
std::vector<Point> markerOutline(MarkerShape shape, Point centre, double radius);

}  // namespace kestrova
