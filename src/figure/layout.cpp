// The figure laid out: ranges, titles, legend and ticks decided, then every mark in drawing order.
#include "layout.h"

#include <algorithm>
#include <cmath>

#include "drawing.h"
#include "geometry.h"
#include "legend.h"
#include "metrics.h"
#include "series.h"
#include "tick_choice.h"
#include "ticks.h"

namespace kestrova {

namespace {

bool finite(double v) {
    return std::isfinite(v);
}

// Decides where everything goes, from the outside in (titles, legend, axes), and draws it in
// order; the legend, the ticks and the routines' marks are each worked out in their own file.
class Builder {
public:
    // `referenceInLegend`: the ratio view's line at 1 is named in the legend rather than beside
    // the line, for data that leave no clear place beside it.
    Builder(const FigureData& data, double w, double h, bool referenceInLegend = false)
        : data_(data), m_(w, h, data.style), referenceInLegend_(referenceInLegend) {
        out_.width = w;
        out_.height = h;
    }
    FigureLayout build();
    // Whether the line at 1 got its label beside it: false when no place was clear of the data.
    bool referenceLabelPlaced() const { return referencePlaced_; }

private:
    void collectRanges();
    bool placeTitles(double& top);  // whether the heading is shown
    void drawGrid();
    void drawKeyMarks();
    void drawReference();
    void labelReference();
    void drawAxes(double keyTitleBaseline, double timeTitleX);

    const FigureData& data_;
    Metrics m_;
    bool referenceInLegend_ = false, referencePlaced_ = false;
    FigureLayout out_;
    Drawing d_{out_};
    Range keys_, times_;
    bool logKeys_ = false, anyBand_ = false, oneSize_ = false;
    bool ratio_ = false;      // the ratio view: a log axis of ratios, with a line at 1
    bool logValues_ = true;   // the value axis is a log one
    bool openMarks_ = false;  // a time of 0 on a log time axis, drawn as an open mark
    Scale keyScale_, timeScale_;
    std::vector<Tick> keyTicks_, timeTicks_;
};

void Builder::collectRanges() {
    ratio_ = data_.value == ValueKind::ratio;
    logValues_ = ratio_ || data_.logTime;
    logKeys_ = data_.logKeys;
    for (const FigureSeries& s : data_.series) {
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            if (finite(s.x[i]) && finite(s.y[i]) && s.x[i] <= 0) logKeys_ = false;
        }
    }
    for (const FigureSeries& s : data_.series) {
        const bool band = s.low.size() == s.x.size() && s.high.size() == s.x.size();
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            if (!finite(s.x[i]) || !finite(s.y[i])) continue;
            keys_.add(s.x[i]);
            const double values[] = {s.y[i], band ? s.low[i] : s.y[i], band ? s.high[i] : s.y[i]};
            for (double v : values) {
                if (!finite(v)) continue;
                if (logValues_ && v <= 0) {
                    // A ratio of 0 or less says nothing and is left out; a time of 0 is an
                    // open mark on the bottom edge.
                    openMarks_ = openMarks_ || (!ratio_ && v == s.y[i]);
                    continue;
                }
                times_.add(v);
            }
            if (band && finite(s.low[i]) && finite(s.high[i])) anyBand_ = true;
        }
    }
    // Keys: a lone size (or none) gets room on both sides.
    if (keys_.empty()) keys_ = {0, 1};
    oneSize_ = keys_.hi == keys_.lo;
    if (oneSize_) {
        if (logKeys_) {
            keys_ = {keys_.lo / std::sqrt(10.0), keys_.hi * std::sqrt(10.0)};
        } else {
            // Centred, even below 0 keys: the key axis labels no negative sizes.
            const double half = std::max(1.0, std::fabs(keys_.lo) / 2);
            keys_ = {keys_.lo - half, keys_.hi + half};
        }
    }
    // Ratios: 1 is always on the axis, which spans 0.8 to 1.25 at least, so that a difference
    // of a few percent looks as small as it is.
    if (ratio_) {
        times_.add(1);
        const double least = 2 * std::log10(1.25);
        const double span = std::log10(times_.hi) - std::log10(times_.lo);
        if (span < least) {
            const double widen = std::pow(10.0, (least - span) / 2);
            times_ = {times_.lo / widen, times_.hi * widen};
        }
        return;
    }
    // Times: a log axis spans a decade at least, so that a flat curve is not drawn as steep
    // noise; a linear one starts at 0, so that heights compare.
    if (data_.logTime) {
        if (times_.empty()) times_ = {1e-6, 1e-6};
        const double decades = std::log10(times_.hi) - std::log10(times_.lo);
        if (decades < 1) {
            const double widen = std::pow(10.0, (1 - decades) / 2);
            times_ = {times_.lo / widen, times_.hi * widen};
        }
    } else {
        if (times_.empty()) times_ = {0, 0};
        times_.add(0);
        if (times_.hi == times_.lo) times_.hi = times_.lo + 1e-6;
    }
}

bool Builder::placeTitles(double& top) {
    const bool shown = data_.heading == FigureHeading::byStyle
                           ? data_.style != FigureStyle::paper
                           : data_.heading == FigureHeading::shown;
    if (!shown) return false;
    const double width = out_.width - 2 * m_.margin;
    for (const std::string& l : wrapText(d_.measure(), data_.title, m_.title, true, width)) {
        const double a = d_.measure().ascent(m_.title, true);
        d_.text(Part::title, l, m_.margin, top + a, m_.title, true, Anchor::start);
        top += 1.25 * d_.lineHeight(m_.title, true);
    }
    if (!data_.title.empty()) top += 0.15 * m_.unit;
    for (const std::string& l : wrapText(d_.measure(), data_.subtitle, m_.subtitle, false, width)) {
        d_.text(Part::title, l, m_.margin, top + d_.measure().ascent(m_.subtitle, false),
                m_.subtitle, false, Anchor::start, softInk);
        top += 1.3 * d_.lineHeight(m_.subtitle, false);
    }
    return true;
}

void Builder::drawGrid() {
    const Rect& p = out_.plot;
    for (const Tick& t : timeTicks_) {
        if (!t.major) continue;
        const double y = timeScale_(t.value);
        d_.line(Part::grid, {{p.left, y}, {p.right, y}}, gridColour, m_.grid);
    }
    for (const Tick& t : keyTicks_) {
        if (!t.major) continue;
        const double x = keyScale_(t.value);
        d_.line(Part::grid, {{x, p.top}, {x, p.bottom}}, gridColour, m_.grid);
    }
}

// Each marked key count inside the key axis: a dashed line across the axes, and its label along
// their top edge, a line lower where it would meet the label before it.
void Builder::drawKeyMarks() {
    const Rect& p = out_.plot;
    const double ascent = d_.measure().ascent(m_.note, false);
    const double row = 1.3 * d_.lineHeight(m_.note, false);
    std::vector<KeyMark> marks = data_.keyMarks;
    std::sort(marks.begin(), marks.end(),
              [](const KeyMark& a, const KeyMark& b) { return a.keys < b.keys; });
    std::vector<Rect> taken;
    for (const KeyMark& mark : marks) {
        if (!finite(mark.keys) || (keyScale_.log && mark.keys <= 0)) continue;
        const double x = keyScale_(mark.keys);
        if (x < p.left || x > p.right) continue;
        LinePrim l;
        l.runs = {{{x, p.top}, {x, p.bottom}}};
        l.colour = softInk;
        l.width = m_.frame;
        l.dash = {3 * m_.frame};
        l.part = Part::keyMark;
        d_.add(std::move(l));
        if (mark.label.empty()) continue;
        // Right of the line, or left of it near the axes' right edge.
        const double width = d_.measure().width(mark.label, m_.note, false);
        const bool right = x + m_.gap + width <= p.right - m_.gap;
        const double left = right ? x + m_.gap : x - m_.gap - width;
        double top = p.top + m_.gap;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Rect& r : taken) {
                if (left < r.right && r.left < left + width && top < r.bottom &&
                    r.top < top + row) {
                    top = r.bottom;
                    moved = true;
                }
            }
        }
        // A gap after each label, so that two on one line never read as one.
        taken.push_back({left - m_.gap, top, left + width + m_.gap, top + row});
        d_.text(Part::keyMark, mark.label, left, top + ascent, m_.note, false, Anchor::start,
                softInk);
    }
}

// The ratio view's line at 1 across the axes, under the curves.
void Builder::drawReference() {
    const Rect& p = out_.plot;
    const double y = timeScale_(1);
    LinePrim l;
    l.runs = {{{p.left, y}, {p.right, y}}};
    l.colour = softInk;
    l.width = m_.reference;
    l.part = Part::reference;
    d_.add(std::move(l));
}

// The line's label beside it, once the routines are drawn: above the line at its right end,
// below it there, then the same at its left end; the first of these that no curve, marker or
// key mark's label crosses. None clear: no label here (the legend names the line instead).
void Builder::labelReference() {
    if (referenceInLegend_ || data_.referenceLabel.empty()) return;
    const Rect& p = out_.plot;
    const double y = timeScale_(1);
    const double ascent = d_.measure().ascent(m_.note, false);
    const double descent = d_.measure().descent(m_.note, false);
    const double width = d_.measure().width(data_.referenceLabel, m_.note, false);
    const double clear = m_.reference / 2 + 0.4 * m_.gap;  // from the line to the text
    const double pad = 0.4 * m_.gap;                       // around the text
    for (const bool right : {true, false}) {
        for (const bool above : {true, false}) {
            const double baseline = above ? y - clear - descent : y + clear + ascent;
            const double left = right ? p.right - m_.gap - width : p.left + m_.gap;
            const Rect box{left - pad, baseline - ascent - pad, left + width + pad,
                           baseline + descent + pad};
            if (box.top < p.top || box.bottom > p.bottom || !clearOfData(out_.items, box)) continue;
            d_.text(Part::reference, data_.referenceLabel, left, baseline, m_.note, false,
                    Anchor::start, softInk);
            referencePlaced_ = true;
            return;
        }
    }
}

// The frame over the data's edges, then the ticks and their labels outside it, and the axes'
// titles.
void Builder::drawAxes(double keyTitleBaseline, double timeTitleX) {
    const Rect& p = out_.plot;
    LinePrim frame;
    frame.runs = {{{p.left, p.top},
                   {p.right, p.top},
                   {p.right, p.bottom},
                   {p.left, p.bottom},
                   {p.left, p.top}}};
    frame.colour = ink;
    frame.width = m_.frame;
    frame.part = Part::frame;
    d_.add(std::move(frame));
    LinePrim ticks;
    ticks.colour = ink;
    ticks.width = m_.frame;
    ticks.part = Part::tick;
    const double labelAscent = d_.measure().ascent(m_.tick, false);
    for (const Tick& t : timeTicks_) {
        const double y = timeScale_(t.value);
        const double length = t.major ? m_.tickLength : m_.minorLength;
        ticks.runs.push_back({{p.left - length, y}, {p.left, y}});
        if (!t.label.empty()) {
            d_.text(Part::label, t.label, p.left - m_.tickLength - m_.gap, y + labelAscent / 2,
                    m_.tick, false, Anchor::end);
        }
    }
    for (const Tick& t : keyTicks_) {
        const double x = keyScale_(t.value);
        const double length = t.major ? m_.tickLength : m_.minorLength;
        ticks.runs.push_back({{x, p.bottom}, {x, p.bottom + length}});
        if (!t.label.empty()) {
            d_.text(Part::label, t.label, x, p.bottom + m_.tickLength + m_.gap + labelAscent,
                    m_.tick, false, Anchor::middle);
        }
    }
    d_.add(std::move(ticks));

    d_.text(Part::title, data_.xTitle, (p.left + p.right) / 2, keyTitleBaseline, m_.axisTitle,
            false, Anchor::middle);
    // The longest title that fits along the axes' height: with the scale named, without it, or
    // the growth view's short form.
    const bool growth = !ratio_ && data_.per != GrowthDivisor::none;
    const std::string title = ratio_   ? data_.ratioTitle
                              : growth ? growthAxisTitle(data_.per)
                                       : data_.yTitle;
    std::vector<std::string> titles;
    if (logValues_ && !title.empty()) titles.push_back(title + " (log scale)");
    titles.push_back(title);
    if (growth) titles.push_back(growthAxisTitle(data_.per, true));
    std::string yTitle = titles.back();
    for (const std::string& t : titles) {
        if (d_.measure().width(t, m_.axisTitle, false) <= p.height()) {
            yTitle = t;
            break;
        }
    }
    d_.text(Part::title, yTitle, timeTitleX, (p.top + p.bottom) / 2, m_.axisTitle, false,
            Anchor::middle, ink, true);
}

FigureLayout Builder::build() {
    const double w = out_.width, h = out_.height;
    FillPrim background;
    background.outline = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    background.colour = white;
    background.part = Part::background;
    d_.add(std::move(background));

    collectRanges();
    LegendPlan legend = planLegend(data_, anyBand_, m_, d_.measure(), w,
                                   referenceInLegend_ ? data_.referenceLabel : std::string());

    // From the top: titles, the legend when it goes above the plot.
    double top = m_.margin;
    // Without a heading the legend or the axes start at the margin: a figure for paper has no
    // room to spare above them.
    if (placeTitles(top)) top += 0.5 * m_.unit;
    top += legend.spaceAbove;

    // From the bottom: the note, the key axis' title and labels, the ticks.
    const double tickLabel = d_.lineHeight(m_.tick, false);
    const FigureNotes note = planNotes(d_, data_, openMarks_, m_, w);
    double bottom = h - m_.margin - note.height;
    if (!note.lines.empty()) bottom -= 0.4 * m_.unit;
    const double keyTitleBaseline = bottom - d_.measure().descent(m_.axisTitle, false);
    bottom -= d_.lineHeight(m_.axisTitle, false) + m_.gap + tickLabel + m_.gap + m_.tickLength;
    out_.plot.top = top;
    out_.plot.bottom = std::max(bottom, top + 4 * m_.unit);
    placeLegend(legend, out_.plot, m_, w);
    out_.legend = legend.box;

    // Open marks for times of 0 sit on the bottom edge, below the least time shown.
    timeScale_ =
        fitScale(logValues_, times_, out_.plot.bottom, out_.plot.top, timeInset(m_, openMarks_));
    timeTicks_ = ratio_ ? chooseRatioTicks(timeScale_, m_, d_.measure())
                        : chooseTimeTicks(timeScale_, m_, d_.measure());

    // From the left: the time axis' title and labels. From the right: the legend.
    double labels = 0;
    for (const Tick& t : timeTicks_)
        if (!t.label.empty())
            labels = std::max(labels, d_.measure().width(t.label, m_.tick, false));
    const double timeTitleX = m_.margin + d_.measure().ascent(m_.axisTitle, false);
    out_.plot.left = timeTitleX + d_.measure().descent(m_.axisTitle, false) + 1.6 * m_.gap +
                     labels + m_.gap + m_.tickLength;
    // The last key label may reach past the plot's right edge by half its width.
    const double lastKey = d_.measure().width(keyTickLabel(keys_.hi * 1.2), m_.tick, false) / 2;
    out_.plot.right = w - std::max(m_.margin, lastKey + m_.margin / 2);
    if (legend.side == LegendSide::right && !legend.entries.empty())
        out_.plot.right = legend.box.left - 1.5 * m_.unit;  // the legend's left, and a gap
    out_.plot.right = std::max(out_.plot.right, out_.plot.left + 4 * m_.unit);
    keyScale_ = fitScale(logKeys_, keys_, out_.plot.left, out_.plot.right, m_.inset);
    keyTicks_ = chooseKeyTicks(keyScale_, m_, d_.measure(), w);

    drawGrid();
    drawKeyMarks();
    if (ratio_) drawReference();
    drawSeries(d_, data_,
               {out_.plot, keyScale_, timeScale_, oneSize_, ratio_ ? "" : growthPer(data_.per)},
               m_);
    if (ratio_) labelReference();

    drawAxes(keyTitleBaseline, timeTitleX);
    drawNotes(d_, note, m_, h);
    drawLegend(d_, legend, data_, m_);
    return std::move(out_);
}

}  // namespace

const char* partName(Part part) {
    static const char* const names[] = {"background", "grid",     "band",     "curve", "marker",
                                        "frame",      "tick",     "label",    "title", "legend",
                                        "note",       "key-mark", "reference"};
    return names[static_cast<int>(part)];
}

FigureLayout layoutFigure(const FigureData& data, double width, double height) {
    if (data.value == ValueKind::ratio) {
        // The line's label goes beside it where the data leave room, or else into the legend,
        // which takes room of its own: a second layout.
        Builder beside(data, width, height);
        FigureLayout layout = beside.build();
        if (beside.referenceLabelPlaced() || data.referenceLabel.empty()) return layout;
        return Builder(data, width, height, true).build();
    }
    if (data.per == GrowthDivisor::none) return Builder(data, width, height).build();
    FigureData divided = data;
    for (FigureSeries& s : divided.series) {
        const bool band = s.low.size() == s.x.size() && s.high.size() == s.x.size();
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            const double f = growthDivisor(data.per, s.x[i]);
            s.y[i] /= f;
            if (band) {
                s.low[i] /= f;
                s.high[i] /= f;
            }
        }
    }
    return Builder(divided, width, height).build();
}

double paperFigureHeight(const FigureData& data, double width, double height) {
    const double least = paperLeastPlotShare * width;
    for (double h = height; h <= 2 * height; h += 5) {
        if (layoutFigure(data, width, h).plot.height() >= least) return h;
    }
    return 2 * height;
}

}  // namespace kestrova
