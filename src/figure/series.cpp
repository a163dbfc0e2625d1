// Drawing the routines' marks inside the axes, and the notes under the figure on what the marks
// that differ from the others mean.
#include "series.h"

#include <algorithm>
#include <cmath>

#include "units.h"

namespace kestrova {

namespace {

const char* const zeroNote =
    "Open marks on the bottom edge: a time of 0, shorter than the clock could measure, which a "
    "log axis cannot show.";
const char* const disturbedNote =
    "Hollow marks: other work interrupted most of their batches, so their times are doubtful.";
const char* const disturbedRatioNote =
    "Ringed marks: other work interrupted most of their batches.";
const char* const toldApartNote = "Hollow marks cannot be told apart from the same time.";

// What a flat curve means in the growth view.
std::string growthHint(GrowthDivisor per) {
    const std::string f = per == GrowthDivisor::n       ? "n"
                          : per == GrowthDivisor::nLogN ? "n log n"
                                                        : "n\xC2\xB2";
    return "Each time divided by " + f + ": a flat curve grows as " + f +
           "; one that rises grows faster, one that falls slower.";
}

double clampTo(double v, double a, double b) {
    return std::min(std::max(v, a), b);
}

bool finite(double v) {
    return std::isfinite(v);
}

bool hasBand(const FigureSeries& s) {
    return s.low.size() == s.x.size() && s.high.size() == s.x.size();
}

bool disturbed(const FigureSeries& s, std::size_t i) {
    return i < s.disturbed.size() && s.disturbed[i];
}

// Whether the ratio view's mark at point i is filled: the program's word, or else the interval's.
bool toldApart(const FigureSeries& s, std::size_t i) {
    if (i < s.toldApart.size()) return s.toldApart[i];
    if (!hasBand(s) || !finite(s.low[i]) || !finite(s.high[i])) return true;
    return s.low[i] > 1 || s.high[i] < 1;
}

// Whether filled and hollow say something in the ratio view: the program told, or intervals do.
bool fillTells(const FigureData& data) {
    for (const FigureSeries& s : data.series)
        if (!s.toldApart.empty() || hasBand(s)) return true;
    return false;
}

// One routine's values to pixels, always inside the plot.
struct Place {
    const PlotArea& area;
    const Metrics& m;
    double dodge;  // pixels aside, at a single size

    // At a single size every routine stands on one column: each is moved a little aside, so
    // that their ranges do not cover one another.
    Place(const PlotArea& a, const Metrics& metrics, int series, int count)
        : area(a), m(metrics), dodge(0.0) {
        if (!a.oneSize) return;
        const double n = static_cast<double>(count);
        dodge = (series - (n - 1) / 2) * 3 * m.marker;
    }
    double x(double v) const {
        return clampTo(area.keys(v) + dodge, area.plot.left, area.plot.right);
    }
    double y(double v) const {
        if (area.times.log && v <= 0) return area.plot.bottom - m.frame;
        return clampTo(area.times(v), area.plot.top, area.plot.bottom);
    }
    // Whether the time axis can show `v`; a log axis cannot show 0.
    bool shown(double v) const { return finite(v) && (!area.times.log || v > 0); }
};

// The routine's min-max band through each run of points that have one; a whisker with caps for
// a run of one point, which has no width to fill.
void drawBand(Drawing& d, const FigureSeries& s, int si, const Place& at, const Metrics& m) {
    std::vector<std::size_t> run;
    const auto flush = [&]() {
        if (run.size() == 1) {
            const std::size_t i = run[0];
            const double x = at.x(s.x[i]), top = at.y(s.high[i]), bottom = at.y(s.low[i]);
            LinePrim w;
            w.runs = {{{x, top}, {x, bottom}},
                      {{x - m.marker, top}, {x + m.marker, top}},
                      {{x - m.marker, bottom}, {x + m.marker, bottom}}};
            w.colour = s.colour;
            w.opacity = 0.6;
            w.width = m.line * 0.8;
            w.series = si;
            w.part = Part::band;
            d.add(std::move(w));
        } else if (run.size() > 1) {
            FillPrim band;
            for (std::size_t i : run)
                band.outline.push_back({at.x(s.x[i]), at.y(s.high[i])});
            for (auto it = run.rbegin(); it != run.rend(); ++it)
                band.outline.push_back({at.x(s.x[*it]), at.y(s.low[*it])});
            band.colour = s.colour;
            band.opacity = bandOpacity;
            band.series = si;
            d.add(std::move(band));
        }
        run.clear();
    };
    for (std::size_t i = 0; i < s.x.size(); ++i) {
        const bool ok = finite(s.x[i]) && i < s.y.size() && finite(s.y[i]) && finite(s.low[i]) &&
                        finite(s.high[i]) && (!at.area.times.log || s.high[i] > 0);
        if (ok) {
            run.push_back(i);
        } else {
            flush();
        }
    }
    flush();
}

// The routine's curve, broken where a time cannot be shown, in its run's dash.
void drawCurve(Drawing& d, const FigureSeries& s, int si, const Place& at, const Metrics& m) {
    LinePrim curve;
    curve.colour = s.colour;
    curve.width = m.line;
    for (double length : seriesDash(s))
        curve.dash.push_back(length * m.line);
    curve.series = si;
    curve.part = Part::curve;
    std::vector<Point> run;
    for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
        if (finite(s.x[i]) && at.shown(s.y[i])) {
            run.push_back({at.x(s.x[i]), at.y(s.y[i])});
        } else if (!run.empty()) {
            curve.runs.push_back(std::move(run));
            run.clear();
        }
    }
    if (!run.empty()) curve.runs.push_back(std::move(run));
    // Always one curve per routine, even an empty one: readers of the SVG find each routine.
    d.add(std::move(curve));
}

// A marker at each point, with its exact values to show on hover; open on the bottom edge for
// a time the axis cannot show, hollow where other work disturbed the point. In the ratio view
// hollow where the ratio cannot be told from 1, and ringed where other work disturbed it.
void drawMarkers(Drawing& d, const FigureData& data, int si, const Place& at, const Metrics& m) {
    const FigureSeries& s = data.series[si];
    const bool ratio = data.value == ValueKind::ratio;
    const double zeroY = at.area.plot.bottom - m.marker - m.line;
    const bool band = hasBand(s);
    const std::string name = seriesLabel(data, s);
    for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
        if (!finite(s.x[i]) || !finite(s.y[i])) continue;
        if (ratio && !at.shown(s.y[i])) continue;
        MarkerPrim mark;
        mark.shape = routineMarker(s, si);
        mark.radius = m.marker;
        mark.colour = s.colour;
        mark.series = si;
        mark.lineWidth = m.line * 0.8;
        const bool zero = !at.shown(s.y[i]);
        mark.hollow = ratio ? !toldApart(s, i) : zero || disturbed(s, i);
        mark.at = {at.x(s.x[i]), zero ? zeroY : at.y(s.y[i])};
        const bool range = band && finite(s.low[i]) && finite(s.high[i]);
        mark.hover = name + ", " + formatCount(s.x[i]) + " keys: ";
        if (ratio) {
            mark.hover += formatRatio(s.y[i]);
            if (range)
                mark.hover += " (" + formatRatio(s.low[i]) + " to " + formatRatio(s.high[i]) + ")";
            if (mark.hollow) mark.hover += ", cannot be told from the same time";
        } else {
            mark.hover += formatSeconds(s.y[i]) + at.area.per;
            if (range)
                mark.hover +=
                    " (min " + formatSeconds(s.low[i]) + ", max " + formatSeconds(s.high[i]) + ")";
        }
        if (disturbed(s, i)) mark.hover += "; other work interrupted most of its batches";
        const Point centre = mark.at;
        d.add(std::move(mark));
        if (ratio && disturbed(s, i)) {
            MarkerPrim ring;
            ring.at = centre;
            ring.radius = 1.9 * m.marker;
            ring.colour = s.colour;
            ring.series = si;
            ring.ring = true;
            ring.lineWidth = m.line * 0.6;
            d.add(std::move(ring));
        }
    }
}

}  // namespace

void drawSeries(Drawing& d, const FigureData& data, const PlotArea& area, const Metrics& m) {
    const int count = static_cast<int>(data.series.size());
    // Bands first, all of them, so that no band covers another routine's curve.
    for (int si = 0; si < count; ++si)
        if (hasBand(data.series[si]))
            drawBand(d, data.series[si], si, Place(area, m, si, count), m);
    for (int si = 0; si < count; ++si)
        drawCurve(d, data.series[si], si, Place(area, m, si, count), m);
    for (int si = 0; si < count; ++si)
        drawMarkers(d, data, si, Place(area, m, si, count), m);
}

std::string seriesLabel(const FigureData& data, const FigureSeries& s) {
    if (s.run < 0 || s.run >= static_cast<int>(data.runs.size()) || data.runs.size() < 2)
        return s.name;
    return s.name + " \xE2\x80\x94 " + data.runs[s.run];
}

std::vector<double> seriesDash(const FigureSeries& s) {
    if (s.run >= 0) return runDash(s.run);
    return s.dash > 0 ? runDash(s.dash) : std::vector<double>{};
}

std::vector<double> runDash(int run) {
    // In curve widths. A dot is a dash of a tenth, round from the curve's caps: cairo draws no
    // cap on a dash of 0 between longer ones. The caps add a width to every dash, so each gap
    // leaves at least a width and a half of white.
    switch (run < 0 ? 0 : run % overlayRunsDrawn) {
        case 1:
            return {4, 3};
        case 2:
            return {0.1, 2.5};
        case 3:
            return {4.5, 2.7, 0.1, 2.7};
        case 4:
            return {9, 3};
        case 5:
            return {4.5, 2.7, 0.1, 2.7, 0.1, 2.7};
        case 6:
            return {9, 2.7, 0.1, 2.7};
        case 7:
            return {1.6, 2.2};
        default:
            break;
    }
    return {};
}

double timeInset(const Metrics& m, bool openMarks) {
    return openMarks ? m.inset + 1.6 * m.marker : m.inset;
}

const char* growthPer(GrowthDivisor per) {
    switch (per) {
        case GrowthDivisor::n:
            return " per key";
        case GrowthDivisor::nLogN:
            return " per n log n";
        case GrowthDivisor::nSquared:
            return " per n\xC2\xB2";
        case GrowthDivisor::none:
            break;
    }
    return "";
}

FigureNotes planNotes(Drawing& d, const FigureData& data, bool openMarks, const Metrics& m,
                      double figureWidth) {
    std::vector<std::string> paragraphs;
    const bool ratio = data.value == ValueKind::ratio;
    if (openMarks) paragraphs.push_back(zeroNote);
    if (!ratio && data.per != GrowthDivisor::none) paragraphs.push_back(growthHint(data.per));
    if (ratio && fillTells(data)) paragraphs.push_back(toldApartNote);
    bool anyDisturbed = false;
    for (const FigureSeries& s : data.series)
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i)
            anyDisturbed = anyDisturbed || (disturbed(s, i) && finite(s.x[i]) && finite(s.y[i]));
    if (anyDisturbed) paragraphs.push_back(ratio ? disturbedRatioNote : disturbedNote);
    paragraphs.insert(paragraphs.end(), data.notes.begin(), data.notes.end());
    FigureNotes notes;
    for (const std::string& p : paragraphs)
        for (std::string& l : wrapText(d.measure(), p, m.note, false, figureWidth - 2 * m.margin))
            notes.lines.push_back(std::move(l));
    notes.height = notes.lines.size() * 1.3 * d.lineHeight(m.note, false);
    return notes;
}

void drawNotes(Drawing& d, const FigureNotes& notes, const Metrics& m, double figureHeight) {
    double top = figureHeight - m.margin - notes.height;
    for (const std::string& l : notes.lines) {
        d.text(Part::note, l, m.margin, top + d.measure().ascent(m.note, false), m.note, false,
               Anchor::start, softInk);
        top += 1.3 * d.lineHeight(m.note, false);
    }
}

}  // namespace kestrova
