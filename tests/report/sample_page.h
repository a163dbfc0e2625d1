// A report page shaped like a default run's, with its figures drawn by the figure library.
#pragma once

#include <string>

#include "../figure/sample_data.h"
#include "layout.h"
#include "report_page.h"
#include "svg_writer.h"

inline std::string sampleSvg(const kestrova::FigureData& data) {
    return kestrova::svgDocument(kestrova::layoutFigure(data, 1000, 625), data.title, false);
}

inline kestrova::ReportPage samplePage(bool careful, bool counts) {
    using namespace kestrova;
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
    for (std::size_t i = 0; i < data.series[0].x.size(); ++i) {
        ReportRow row;
        row.size = data.series[0].x[i];
        for (const FigureSeries& s : data.series) {
            ReportTime t;
            t.median = s.y[i];
            if (careful) {
                t.low = s.low[i];
                t.high = s.high[i];
                t.hasRange = true;
            }
            row.times.push_back(t);
            if (counts) row.counts.push_back(row.size * row.size / 4);
        }
        page.rows.push_back(row);
    }
    page.timesNote = "Median of 9 batches; below it the fastest and the slowest batch.";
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
