// The figure's lengths from its size, and its value-to-pixel scales.
#include "metrics.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

// A style's text and lines, in the figure's units (pixels or points).
struct StyleScale {
    double unit;  // 0: grows with the figure (screen)
    double leastText;
    double line, frame, grid, marker;
};

// Paper: 8 pt is the least a journal prints; lines of 1 pt and frames of half a point are what
// print clearly at that size. Slide: shown at half size (640 x 360), 20 px tick labels read as
// 10 px and 4 px curves as 2 px. Poster: text from 27 pt, read from a metre or two.
StyleScale styleScale(FigureStyle style) {
    switch (style) {
        case FigureStyle::paper:
            return {9.0, 8.0, 1.0, 0.5, 0.4, 2.2};
        case FigureStyle::slide:
            return {23.0, 20.0, 4.0, 2.0, 1.5, 6.5};
        case FigureStyle::poster:
            return {30.0, 27.0, 5.0, 2.5, 2.0, 8.5};
        case FigureStyle::screen:
            break;
    }
    return {0, 0, 0, 0, 0, 0};
}

}  // namespace

Metrics::Metrics(double w, double h, FigureStyle style) {
    const StyleScale s = styleScale(style);
    unit = s.unit > 0 ? s.unit : std::max(9.0, 16.0 * std::min(w / 1200.0, h / 750.0));
    const auto text = [&](double share) { return std::max(s.leastText, share * unit); };
    title = text(1.4);
    subtitle = text(0.95);
    tick = text(0.9);
    axisTitle = text(1.0);
    legend = text(0.95);
    note = text(0.85);
    margin = 0.9 * unit;
    gap = 0.4 * unit;
    tickLength = 0.4 * unit;
    minorLength = 0.22 * unit;
    if (s.unit > 0) {
        line = s.line;
        frame = s.frame;
        grid = s.grid;
        marker = s.marker;
    } else {
        line = std::max(1.5, 0.14 * unit);
        frame = std::max(1.0, 0.07 * unit);
        grid = std::max(0.75, 0.06 * unit);
        marker = std::max(2.5, 0.27 * unit);
    }
    inset = 2.6 * marker + line;
    reference = 1.6 * frame;
    keyLabelGap = (style == FigureStyle::paper ? 0.6 : 1.2) * unit;
}

double Scale::t(double v) const {
    return log ? std::log10(v) : v;
}

double Scale::operator()(double v) const {
    const double span = t(hi) - t(lo);
    return from + (span > 0 ? (t(v) - t(lo)) / span : 0.5) * (to - from);
}

double Scale::pixelsPerUnit() const {
    const double span = t(hi) - t(lo);
    return span > 0 ? std::fabs(to - from) / span : 0;
}

void Range::add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

Scale fitScale(bool log, Range data, double from, double to, double inset) {
    Scale s;
    s.log = log;
    s.from = from;
    s.to = to;
    const double length = std::fabs(to - from);
    if (2 * inset > length / 2) inset = length / 4;
    const double u0 = log ? std::log10(data.lo) : data.lo;
    const double u1 = log ? std::log10(data.hi) : data.hi;
    const double perUnit = (length - 2 * inset) / (u1 - u0);
    const double ulo = u0 - inset / perUnit, uhi = u1 + inset / perUnit;
    s.lo = log ? std::pow(10.0, ulo) : ulo;
    s.hi = log ? std::pow(10.0, uhi) : uhi;
    return s;
}

}  // namespace kestrova
