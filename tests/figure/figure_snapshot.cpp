// Not a test: writes the sample figures in every format, each order of things that can go wrong
// (log and linear, careful or not, small and large, one size, a time of 0, geometric sizes), into
// the folder given, for a person to look at.
#include <cstdio>
#include <fstream>

#include "figure.h"
#include "sample_data.h"

using namespace kestrova;

namespace {

void write(const std::string& folder, const std::string& name, const FigureData& data, int w,
           int h) {
    const struct {
        const char* extension;
        FigureFormat format;
    } formats[] = {
        {"svg", FigureFormat::svg}, {"pdf", FigureFormat::pdf}, {"png", FigureFormat::png}};
    for (const auto& f : formats) {
        std::string bytes, error;
        if (!renderFigure(data, f.format, w, h, bytes, error)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            continue;
        }
        std::ofstream(folder + "/" + name + "." + f.extension, std::ios::binary) << bytes;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    FigureData data = sampleFigure();
    write(folder, "careful-log", data, 1200, 750);
    write(folder, "careful-log-small", data, 600, 300);
    write(folder, "careful-log-large", data, 2400, 1500);
    data.logTime = false;
    write(folder, "careful-linear", data, 1200, 750);
    write(folder, "careful-linear-small", data, 600, 300);
    FigureData plain = sampleFigure(10, 1000, 10000, false);
    write(folder, "plain-log", plain, 1200, 750);
    plain.logTime = false;
    write(folder, "plain-linear", plain, 1200, 750);
    FigureData single = sampleFigure(1, 5000, 5000, true);
    write(folder, "single-log", single, 1200, 750);
    write(folder, "single-log-small", single, 600, 300);
    FigureData zero = sampleFigure(10, 0, 900, true);
    for (auto& s : zero.series) {
        s.y[0] = 0;
        s.low[0] = 0;
        s.high[0] = s.high[1] / 10;
    }
    write(folder, "zero-log", zero, 1200, 750);
    write(folder, "zero-log-small", zero, 600, 300);
    zero.logTime = false;
    write(folder, "zero-linear", zero, 1200, 750);
    FigureData geometric = sampleFigure(13, 1000, 1000000, true, true);
    geometric.logKeys = true;
    write(folder, "geometric-log", geometric, 1200, 750);
    write(folder, "geometric-log-small", geometric, 400, 250);
    FigureData many = sampleFigure(10, 1e8, 4e9);
    std::vector<std::string> plugins;
    for (int k = 5; k < 12; ++k)
        plugins.push_back("Plug-in routine " + std::to_string(k));
    const std::vector<RoutineLook> looks = pluginLooks(plugins);
    for (int k = 5; k < 12; ++k) {
        FigureSeries s = many.series[k % 5];
        s.name = plugins[k - 5];
        s.colour = looks[k - 5].colour;
        s.marker = looks[k - 5].marker;
        for (double& y : s.y)
            y *= 1.5 + k;
        s.low = s.high = {};
        many.series.push_back(s);
    }
    write(folder, "many-routines", many, 1200, 750);
    write(folder, "many-routines-wide", many, 2400, 300);
    write(folder, "many-routines-tall", many, 400, 1000);
    // The growth view, each divisor, on sizes that cross the caches (marked as a program would).
    const struct {
        const char* name;
        GrowthDivisor per;
    } divisors[] = {
        {"n", GrowthDivisor::n}, {"nlogn", GrowthDivisor::nLogN}, {"n2", GrowthDivisor::nSquared}};
    for (const auto& d : divisors) {
        FigureData growth = sampleFigure(13, 1000, 1000000, true, true);
        growth.logKeys = true;
        growth.per = d.per;
        growth.keyMarks = {{6144, "L1d"}, {163840, "L2"}, {4194304, "L3"}};
        write(folder, std::string("growth-") + d.name, growth, 1200, 750);
        if (d.per == GrowthDivisor::nLogN) {
            growth.style = FigureStyle::paper;
            write(folder, "growth-nlogn-paper", growth, 252, 200);
        }
    }
    // The ratio view: relative to one routine, and a new run over a base run; on paper too.
    for (bool compare : {false, true}) {
        const std::string name = compare ? "ratio-compare" : "ratio-relative";
        FigureData ratio = sampleRatioFigure(compare);
        write(folder, name, ratio, 1200, 750);
        write(folder, name + "-small", ratio, 600, 300);
        ratio.style = FigureStyle::paper;
        write(folder, name + "-paper", ratio, 252, 200);
    }
    FigureData lone = sampleRatioFigure(true, 1);
    write(folder, "ratio-one-size", lone, 1200, 750);
    // Runs overlaid: one routine from three runs with their bands; five routines from four runs,
    // whose legend lists routines and runs apart; the same at the least size.
    write(folder, "overlay-3-runs", sampleOverlayFigure(3, 1, true), 1200, 750);
    write(folder, "overlay-4-runs-5-routines", sampleOverlayFigure(4, 5, false), 1200, 750);
    write(folder, "overlay-4-runs-5-routines-small", sampleOverlayFigure(4, 5, false), 600, 300);
    write(folder, "overlay-2-runs-2-routines", sampleOverlayFigure(2, 2, true), 1200, 750);
    // Disturbed points, hollow on a time axis.
    FigureData disturbed = sampleFigure();
    disturbed.series[3].disturbed = {false, false, true, false, false, false, false, true};
    write(folder, "disturbed-log", disturbed, 1200, 750);
    // Each style at its own size, careful and log, as a run would write it.
    for (const FigureStyleInfo& style : figureStyles()) {
        FigureData styled = sampleFigure();
        styled.style = style.style;
        write(folder, std::string("style-") + style.name, styled, style.width, style.height);
        write(folder, std::string("style-") + style.name + "-least", styled, style.minWidth,
              style.minHeight);
    }
    return 0;
}
