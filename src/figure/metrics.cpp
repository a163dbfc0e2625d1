// The figure's lengths from its size, and its value-to-pixel scales.
#include "metrics.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

Metrics::Metrics(double w, double h) {
    unit = std::max(9.0, 16.0 * std::min(w / 1200.0, h / 750.0));
    title = 1.4 * unit;
    subtitle = 0.95 * unit;
    tick = 0.9 * unit;
    axisTitle = unit;
    legend = 0.95 * unit;
    note = 0.85 * unit;
    margin = 0.9 * unit;
    gap = 0.4 * unit;
    tickLength = 0.4 * unit;
    minorLength = 0.22 * unit;
    line = std::max(1.5, 0.14 * unit);
    frame = std::max(1.0, 0.07 * unit);
    grid = std::max(0.75, 0.06 * unit);
    marker = std::max(2.5, 0.27 * unit);
    inset = 2.6 * marker + line;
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
