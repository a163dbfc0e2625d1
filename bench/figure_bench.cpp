// What --figure and --report cost once a run is over, for a default run's record (10 sizes, five
// routines; careful, so with min-max bands): the layout and one format at 1200 x 750, and the
// report page with its two figures. Goals: a figure within 50 ms, the report within 200 ms and
// 300 KB. The first figure of a process also loads the fonts: `firstFigure` runs once, first.
#include <benchmark/benchmark.h>

#include "figure.h"
#include "layout.h"
#include "report_page.h"
#include "sample_data.h"
#include "svg_writer.h"

using namespace kestrova;

namespace {

void firstFigure(benchmark::State& state) {
    const FigureData data = sampleFigure();
    for (auto _ : state) {
        std::string bytes, error;
        renderFigure(data, FigureFormat::png, 1200, 750, bytes, error);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(firstFigure)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void figure(benchmark::State& state) {
    FigureData data = sampleFigure();
    data.logTime = state.range(1) != 0;
    const FigureFormat format = static_cast<FigureFormat>(state.range(0));
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes, error;
        if (!renderFigure(data, format, 1200, 750, bytes, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        size = bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}
// Formats in FigureFormat's order: 0 SVG, 1 PDF, 2 PNG.
BENCHMARK(figure)
    ->ArgNames({"format", "log"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The report as kestrova-batch composes it: two figures at the page's size and the tables.
void report(benchmark::State& state) {
    FigureData data = sampleFigure();
    std::size_t size = 0;
    for (auto _ : state) {
        ReportPage page;
        page.title = data.title;
        page.subtitle = data.subtitle;
        FigureData figure = data;
        figure.title.clear();
        figure.subtitle.clear();
        page.figureLog = svgDocument(layoutFigure(figure, 1000, 625), "", false);
        figure.logTime = false;
        page.figureLinear = svgDocument(layoutFigure(figure, 1000, 625), "", false);
        for (const FigureSeries& s : data.series)
            page.routines.push_back(s.name);
        for (std::size_t i = 0; i < data.series[0].x.size(); ++i) {
            ReportRow row;
            row.size = data.series[0].x[i];
            for (const FigureSeries& s : data.series)
                row.times.push_back({s.y[i], s.low[i], s.high[i], true});
            page.rows.push_back(row);
        }
        page.readingNotes = readingNotes(true, 9);
        const std::string html = reportHtml(page);
        size = html.size();
        benchmark::DoNotOptimize(html);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(report)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
