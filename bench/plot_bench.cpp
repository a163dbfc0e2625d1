// Cost of one repaint of the graph window: the whole plot of a record, rendered offscreen by Mesa's
// llvmpipe, up to glFinish. Arguments: points per series, framebuffer width and height, log scale
// (1) or linear (0).
//
// The plot steps a whole number of pixels from one size to the next, (width - 140) / (points - 1):
// a record must fit its window, or every vertex stands on one column and the measurement misses
// the curves it is meant for. 400 points fit 600 x 300, 1,000 points 1200 x 600, one pixel apart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "OffscreenGL.h"
#include "SortGraph.h"
#include "TextGenerator.h"
#include "picture.h"

namespace {

// A record's title for sizes step, 2 step, ..., points step, in the buffer the record takes over.
char* syntheticTitle(int step, int points) {
    char* title = new char[SortGraph::titleSize];
    std::snprintf(title, SortGraph::titleSize,
                  "Sort Times for Randomly Ordered Files in Range %d to %d", step, step * points);
    return title;
}

// Times shaped like a real run's, through the recording rule, at those sizes.
void fillSynthetic(SortGraph& graph, int step, int points) {
    for (int i = 1; i <= points; ++i) {
        const double n = static_cast<double>(step) * i;
        graph.addKeySize(static_cast<unsigned>(n));
        graph.addisTime(1.1e-9 * n * n);
        graph.addbisTime(0.55e-9 * n * n);
        graph.addssTime(2e-11 * n * n + 6e-8 * n);
        graph.addmsTime(9e-8 * n * std::log2(n));
        graph.addqsTime(5e-8 * n * std::log2(n));
    }
}

void drawPlot(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    if (points > 1 && (width - 140) / (points - 1) == 0) {
        state.SkipWithError("too many points for the width: the curves would not spread");
        return;
    }
    OffscreenGL gl(width, height);
    if (!gl.ok()) {
        state.SkipWithError(gl.error().c_str());
        return;
    }
    TextGenerator text("Arial", 12);
    SortGraph graph(syntheticTitle(100, points));
    fillSynthetic(graph, 100, points);
    graph.logScale = state.range(3) != 0;
    for (auto _ : state) {
        gl.beginFrame();
        graph.draw(gl.width(), gl.height(), &text);
        glFinish();
    }
}

BENCHMARK(drawPlot)
    ->ArgNames({"points", "width", "height", "log"})
    ->Args({400, 600, 300, 1})
    ->Args({400, 600, 300, 0})
    ->Args({1000, 1200, 600, 1})
    ->Args({1000, 1200, 600, 0})
    ->Args({10, 600, 300, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// What kestrova-batch --png costs once the run is over: a new offscreen context, a new text
// generator (the font), the plot, the read-back and the PNG encoding, for a default run's record.
void writePicture(benchmark::State& state) {
    SortGraph graph(syntheticTitle(1000, 10));
    fillSynthetic(graph, 1000, 10);
    for (auto _ : state) {
        Image image;
        std::string error;
        if (!renderGraph(graph, 600, 300, image, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::FILE* out = std::fopen("/dev/null", "wb");
        writePng(image, out, error);
        std::fclose(out);
    }
}

BENCHMARK(writePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
