// A report page shaped like a default run's, with its figures drawn by the figure library.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "../figure/sample_data.h"
#include "layout.h"
#include "report_page.h"
#include "svg_writer.h"

// Every figure on both sample pages is drawn through here, so all of them share this one 1000 by
// 625 layout and take their document title from the figure's own title.
inline std::string sampleSvg(const kestrova::FigureData& data) {
    return kestrova::svgDocument(kestrova::layoutFigure(data, 1000, 625), data.title, false);
}

// What a careful run's program adds: which is faster, as a test would find it from the ranges
// (apart where they do not overlap); the bold cells; a disturbed point; the least difference
// each routine can show; the ratio view to quick sort.
inline void addFindings(kestrova::ReportPage& page, const kestrova::FigureData& data) {
    using namespace kestrova;
    // Column k of each row's times belongs to series k, because samplePage pushes one time per
    // series in series order; the sort below relies on that pairing.
    const int routines = static_cast<int>(data.series.size());
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        ReportRow& row = page.rows[i];
        // Each routine against the next in speed at this size, fastest first.
        std::vector<int> order(routines);
        for (int k = 0; k < routines; ++k)
            order[k] = k;
        // Routine indices are sorted by median, fastest first; std::sort is not stable, so two
        // equal medians may come out in either order.
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return row.times[a].median < row.times[b].median; });
        // Only neighbours in speed are compared, so each size gives one pair fewer than there are
        // routines: five routines give four pairs, and ten sizes give forty.
        for (int j = 0; j + 1 < routines; ++j) {
            const ReportTime &a = row.times[order[j]], &b = row.times[order[j + 1]];
            ReportDifference d;
            d.size = row.size;
            d.first = order[j];
            d.second = order[j + 1];
            // The faster routine's median is on top, so the ratio is at most 1; the ±4 % band
            // stands in for the test's interval. For example, 0.95 gives a high of 0.988 and the
            // first wins, while 0.97 gives 1.0088 and neither does.
            d.ratio = a.median / b.median;
            d.low = d.ratio * 0.96;
            d.high = d.ratio * 1.04;
            d.faster = d.high < 1 ? Faster::first : Faster::neither;
            page.differences.push_back(d);
        }
        // Bold where the fastest's slowest batch beats every other's fastest.
        bool apart = true;
        // The flag starts true and survives only if the fastest's high is below every other
        // routine's low; with a single routine the loop never runs and the cell is bold.
        for (int k = 1; k < routines; ++k)
            apart = apart && row.times[order[0]].high < row.times[order[k]].low;
        row.times[order[0]].fastest = apart;
    }
    // This indexes the rows directly, so the page needs at least four sizes with at least four
    // times each.
    page.rows[3].times[3].disturbed = true;
    page.differencesNote = whichIsFasterNote(9, static_cast<int>(page.rows.size()));
    // The five fixed values follow the order of page.routines, and the fourth routine is given
    // NaN.
    page.resolution = {2.1, 2.4, 3.5, NAN, 1.8};
    page.resolutionNote =
        "Half the width of the 95 % interval of a routine's time against itself, over the "
        "sizes.";
    // The ratio view works on a copy, so data and the figures already drawn from it are left as
    // they are.
    FigureData ratio = data;
    ratio.value = ValueKind::ratio;
    ratio.ratioTitle = "Time \xC3\xB7 Quick Sort's";
    ratio.referenceLabel = "same time as Quick Sort";
    ratio.bandLabel = "95 % interval";
    // With five series the dropped one is series 4, the divisor, so the figure shows no flat line
    // of ones for quick sort against itself.
    ratio.series.pop_back();
    for (FigureSeries& s : ratio.series) {
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            // Each series is divided by the original data's series 4, not the copy's; the bounds
            // are then rebuilt as ±4 % of the ratio, so 2.5 gives 2.4 and 2.6.
            s.y[i] /= data.series[4].y[i];
            s.low[i] = s.y[i] * 0.96;
            s.high[i] = s.y[i] * 1.04;
        }
    }
    page.figureRatio = sampleSvg(ratio);
    page.ratioButton = "Ratio to Quick Sort";
    page.ratioCaption =
        "Each routine's time divided by Quick Sort's at the same size, with its 95 % interval";
}

inline kestrova::ReportPage samplePage(bool careful, bool counts) {
    using namespace kestrova;
    // The same data draws all three figures: each change to logTime or per is undone after its
    // figure, so the rows and addFindings see the default settings.
    FigureData data = sampleFigure(10, 1000, 10000, careful);
    ReportPage page;
    page.title = data.title;
    page.subtitle = data.subtitle;
    page.figureLog = sampleSvg(data);
    data.logTime = false;
    page.figureLinear = sampleSvg(data);
    data.logTime = true;
    data.per = GrowthDivisor::nLogN;
    page.figureGrowth = sampleSvg(data);
    data.per = GrowthDivisor::none;
    page.figureCaption = "Time per sort of random keys against keys, one curve per routine";
    page.singleBatch = !careful;
    for (const FigureSeries& s : data.series)
        page.routines.push_back(s.name);
    // Sizes come from series 0, so every series must have at least as many points as it does.
    for (std::size_t i = 0; i < data.series[0].x.size(); ++i) {
        ReportRow row;
        row.size = data.series[0].x[i];
        for (const FigureSeries& s : data.series) {
            ReportTime t;
            t.median = s.y[i];
            // Without careful, low and high keep their defaults and hasRange stays false;
            // addFindings, which reads those ranges, runs only in the careful case.
            if (careful) {
                t.low = s.low[i];
                t.high = s.high[i];
                t.hasRange = true;
            }
            row.times.push_back(t);
            // One count is pushed per routine, keeping counts aligned with times; the count is
            // n²/4, so 1000 keys give 250000.
            if (counts) row.counts.push_back(row.size * row.size / 4);
        }
        page.rows.push_back(row);
    }
    page.timesNote = "Median of 9 batches; below it the fastest and the slowest batch.";
    // This has to run after the rows are built, because addFindings sorts and marks their times.
    if (careful) addFindings(page, data);
    page.countsNote = "Operations per sort.";
    page.verdicts = {"Insertion Sort: n\xC2\xB2, exponent 2.01 \xC2\xB1 0.02",
                     "Merge Sort: n log n, exponent 1.12 \xC2\xB1 0.03"};
    page.overlaps = {"Merge Sort and Quick Sort at 1,000 and 2,000 keys"};
    page.method = {{"Method", "careful: 9 batches \xC3\x97 4 sorts"},
                   {"Seed", "42"},
                   {"Processor", "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"}};
    page.command = "kestrova-batch --careful --seed 42 --report 'my run.html'";
    page.readingNotes = readingNotes(careful, 9);
    page.generator = "kestrova-batch 0.2.0";
    page.routineNotes = builtInRoutineNotes();
    page.citation = {"kestrova-batch",
                     "0.2.0",
                     "GCC 12.2.0, release build",
                     "Debian GNU/Linux 12 (bookworm)",
                     "Linux 6.1.0-18-amd64",
                     "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz",
                     "2025-01-31 12:00",
                     ""};
    return page;
}

// Two runs compared, as kestrova-batch --compare would give them: a laptop run and one a week
// later on a desk machine with another governor and program version, which reran many turns;
// merge sort slower, binary insertion sort faster, one ratio disturbed.
inline kestrova::ComparisonPage sampleComparison() {
    using namespace kestrova;
    ComparisonPage page;
    page.title = "desk 2026-12-08 against laptop 2026-12-01, random keys";
    page.subtitle = "Careful: 9 batches \xC3\x97 4 sorts per point \xC2\xB7 seed 42";
    page.runs = {
        {"laptop 2026-12-01", "laptop", "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz",
         "2026-12-01 10:00", "performance", "0.3.0",
         "kestrova-batch --careful --seed 42 --json base.json", 9, 4000, 12},
        {"desk 2026-12-08", "desk", "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz", "2026-12-08 10:00",
         "powersave", "0.3.1", "kestrova-batch --careful --seed 42 --json new.json", 9, 4000, 520},
    };
    // The routine list comes from the ratio figure's series, so table columns and figure curves
    // share one order.
    FigureData ratio = sampleRatioFigure(true);
    for (const FigureSeries& s : ratio.series)
        page.routines.push_back(s.name);
    ComparisonTable table;
    table.run = 1;
    for (std::size_t i = 0; i < ratio.series[0].x.size(); ++i) {
        ComparisonRow row;
        row.size = ratio.series[0].x[i];
        for (const FigureSeries& s : ratio.series) {
            ComparisonCell c;
            c.ratio = s.y[i];
            c.low = s.low[i];
            c.high = s.high[i];
            // A change is called only when the whole interval lies on one side of 1: low 1.02 and
            // high 1.10 give slower, while low 0.90 and high 1.01 give cannotTell.
            c.change = c.low > 1    ? Change::slower
                       : c.high < 1 ? Change::faster
                                    : Change::cannotTell;
            // A disturbed list shorter than the sizes counts the missing entries as not disturbed.
            c.disturbed = i < s.disturbed.size() && s.disturbed[i];
            row.cells.push_back(c);
        }
        table.rows.push_back(row);
    }
    page.tables = {table};
    // The table above is built first, then the heading is hidden before the figure is drawn.
    ratio.heading = FigureHeading::hidden;
    page.figureRatio = sampleSvg(ratio);
    page.ratioCaption =
        "Each routine's time in desk 2026-12-08 divided by its time in laptop "
        "2026-12-01, with its 95 % interval";
    FigureData times = sampleOverlayFigure(2, 5, false);
    // The overlay's run names are taken from page.runs, so the figure and the run list agree.
    times.runs = {page.runs[0].label, page.runs[1].label};
    times.heading = FigureHeading::hidden;
    page.figureTimes = sampleSvg(times);
    page.timesCaption = "Time per sort of random keys in both runs, one dash per run";
    page.yardstick =
        "Each batch's time was divided by the fixed calibration turn timed in the same round of "
        "the same run before the runs were compared: the machine's speed shifts as a whole "
        "between runs.";
    page.testNote = changeTestNote();
    page.generator = "Written by kestrova-batch 0.3.1.";
    return page;
}
