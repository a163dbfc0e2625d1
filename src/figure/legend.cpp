// The legend's side, rows, columns and box, worked out once; and its drawing from them.
#include "legend.h"

#include <algorithm>
#include <cmath>

#include "series.h"

namespace kestrova {

// Works out the legend in three steps that layoutFigure calls in order: planLegend runs before the
// plot is known and picks the entries, their widths, the side and the room they take above the
// plot; placeLegend, given the plot's frame, fixes the box and each entry's top-left corner;
// drawLegend then draws each entry's sample and its name from that plan. The plan is the only
// state they share, and each step relies on the fields the earlier one filled.
LegendPlan planLegend(const FigureData& data, bool anyBand, const Metrics& m, TextMeasure& measure,
                      double figureWidth, const std::string& reference) {
    LegendPlan plan;
    plan.sample = 2.4 * m.unit;
    plan.row = 1.5 * (measure.ascent(m.legend, false) + measure.descent(m.legend, false));
    const auto entry = [&](int series, int run, bool dashed, const std::string& name) {
        LegendEntry e;
        e.series = series;
        e.run = run;
        e.dashed = dashed;
        e.name = name;
        e.width = plan.sample + m.gap + measure.width(name, m.legend, false);
        plan.entries.push_back(e);
    };
    const int count = static_cast<int>(data.series.size());
    const int runs = static_cast<int>(data.runs.size());
    // With fewer than two runs, or at most six series, each series gets its own entry; with two or
    // more runs those samples are dashed so that the runs can be told apart.
    if (runs < 2 || count <= 6) {
        for (int i = 0; i < count; ++i)
            entry(i, -1, runs >= 2, seriesLabel(data, data.series[i]));
    } else {
        // One entry per routine, by name, in the order they first come; then one per run.
        std::vector<std::string> named;
        for (int i = 0; i < count; ++i) {
            const std::string& name = data.series[i].name;
            // A name that is already listed is skipped, so each entry keeps the first series of
            // that name for its colour and marker.
            if (std::find(named.begin(), named.end(), name) != named.end()) continue;
            named.push_back(name);
            entry(i, -1, false, name);
        }
        for (int r = 0; r < runs; ++r)
            entry(-1, r, false, data.runs[r]);
    }
    // The band gets an entry only when some point has both bounds and the band has a label.
    if (anyBand && !data.bandLabel.empty()) entry(-1, -1, false, data.bandLabel);
    if (!reference.empty()) {
        entry(-1, -1, false, reference);
        // Flagged so that drawLegend draws the line at 1 rather than a swatch.
        plan.entries.back().reference = true;
    }

    // Starts at sample plus gap, so a legend of empty names still has a width.
    plan.entryWidth = plan.sample + m.gap;
    for (const LegendEntry& e : plan.entries)
        plan.entryWidth = std::max(plan.entryWidth, e.width);
    // Beside the plot while it leaves the plot most of the width; above it otherwise.
    const double width = figureWidth - 2 * m.margin;
    // For example, a figure 600 wide with a margin of 20 leaves 560; entries up to 156.8 wide go
    // to the right.
    plan.side = plan.entryWidth <= 0.28 * width ? LegendSide::right : LegendSide::above;

    if (plan.side == LegendSide::right) {
        // Stays 0 without entries, so that no gap is left above the plot.
        if (!plan.entries.empty()) plan.spaceAbove = 0.3 * m.unit;
        return plan;
    }
    // In rows across the figure: an entry that would reach past the width starts the next row.
    double x = 0;
    int row = 0;
    for (LegendEntry& e : plan.entries) {
        // The x > 0 test puts an entry wider than the whole row on a row of its own, rather than
        // leaving an empty row before it.
        if (x > 0 && x + e.width > width) {
            ++row;
            x = 0;
        }
        e.row = row;
        e.x = x;
        x += e.width + 1.5 * m.unit;
    }
    const int rows = plan.entries.empty() ? 0 : row + 1;
    // For example, two rows take twice the row height plus 0.8 unit, which is the gap placeLegend
    // leaves above the plot.
    plan.spaceAbove = rows * plan.row + 0.8 * m.unit;
    return plan;
}

void placeLegend(LegendPlan& plan, const Rect& plot, const Metrics& m, double figureWidth) {
    const int count = static_cast<int>(plan.entries.size());
    if (count == 0) return;
    Rect& box = plan.box;
    if (plan.side == LegendSide::right) {
        // Kept at 1 or more for a plot shorter than a row; for example, a plot 100 high with rows
        // 18 high gives 5 rows, and 12 entries need 3 columns.
        const double rowsPerColumn = std::max(1.0, std::floor(plot.height() / plan.row));
        const int columns = static_cast<int>(std::ceil(count / rowsPerColumn));
        box.right = figureWidth - m.margin;
        box.left = box.right - columns * plan.entryWidth - (columns - 1) * m.unit;
        box.top = plot.top;
        box.bottom = box.top + std::min<double>(count, rowsPerColumn) * plan.row;
        for (int i = 0; i < count; ++i) {
            // Entries fill each column from the top; with 5 rows per column, entry 7 is in column
            // 1, row 2.
            const int column = static_cast<int>(i / rowsPerColumn);
            const int row = i - static_cast<int>(column * rowsPerColumn);
            plan.entries[i].at = {box.left + column * (plan.entryWidth + m.unit),
                                  box.top + row * plan.row};
        }
        return;
    }
    const double width = figureWidth - 2 * m.margin;
    // Rows were numbered in order, so the last entry holds the highest row.
    const int rows = plan.entries.back().row + 1;
    box.left = m.margin;
    box.right = m.margin + width;
    box.bottom = plot.top - 0.8 * m.unit;
    box.top = box.bottom - rows * plan.row;
    double rowTop = box.top;
    int row = 0;
    for (LegendEntry& e : plan.entries) {
        // Rows rise by one between neighbours, so adding one row height per change keeps each
        // row's top right.
        if (e.row != row) {
            rowTop += plan.row;
            row = e.row;
        }
        e.at = {box.left + e.x, rowTop};
    }
}

void drawLegend(Drawing& d, const LegendPlan& plan, const FigureData& data, const Metrics& m) {
    const double ascent = d.measure().ascent(m.legend, false);
    for (const LegendEntry& e : plan.entries) {
        const double x = e.at.x, mid = e.at.y + plan.row / 2;
        if (e.series >= 0) {
            const FigureSeries& s = data.series[e.series];
            LinePrim sample;
            sample.runs = {{{x, mid}, {x + plan.sample, mid}}};
            sample.colour = s.colour;
            sample.width = m.line;
            sample.series = e.series;
            sample.part = Part::legend;
            // An entry's dash, or a series outside any run that has a dash of its own, is scaled
            // by the line width.
            if (e.dashed || (s.run < 0 && s.dash > 0))
                for (double length : seriesDash(s))
                    sample.dash.push_back(length * m.line);
            d.add(std::move(sample));
            MarkerPrim mark;
            mark.at = {x + plan.sample / 2, mid};
            mark.shape = routineMarker(s, e.series);
            mark.radius = m.marker;
            mark.colour = s.colour;
            mark.series = e.series;
            mark.part = Part::legend;
            d.add(std::move(mark));
        } else if (e.reference) {
            d.line(Part::legend, {{x, mid}, {x + plan.sample, mid}}, softInk, m.reference);
        } else if (e.run >= 0) {
            LinePrim sample;
            sample.runs = {{{x, mid}, {x + plan.sample, mid}}};
            sample.colour = ink;
            sample.width = m.line;
            sample.part = Part::legend;
            for (double length : runDash(e.run))
                sample.dash.push_back(length * m.line);
            d.add(std::move(sample));
        } else {
            FillPrim swatch;
            // The swatch covers 0.64 of a row and is drawn at twice the band's opacity.
            const double half = 0.32 * plan.row;
            swatch.outline = {{x, mid - half},
                              {x + plan.sample, mid - half},
                              {x + plan.sample, mid + half},
                              {x, mid + half}};
            swatch.colour = bandSwatch;
            swatch.opacity = 2 * bandOpacity;
            swatch.part = Part::legend;
            d.add(std::move(swatch));
        }
        // Half the ascent below the middle puts the name's letters about level with the sample.
        d.text(Part::legend, e.name, x + plan.sample + m.gap, mid + ascent / 2, m.legend, false,
               Anchor::start);
    }
}

}  // namespace kestrova
