// A figure of time per sort against keys, and its file as SVG, PDF or PNG. The figure is laid
// out once (layout.h); each format only draws that layout, so the three show the same figure.
#pragma once

#include <string>
#include <vector>

namespace kestrova {

struct Colour {
    double r = 0, g = 0, b = 0;  // 0 to 1
};

// One routine's measured points: keys on x, seconds per sort on y. low and high hold each
// point's min-max range, or are empty when it has none. Points whose values are not finite
// numbers are left out.
struct FigureSeries {
    std::string name;
    Colour colour;
    std::vector<double> x, y, low, high;
};

// What a figure shows.
struct FigureData {
    std::string title, subtitle;
    std::string xTitle = "Keys", yTitle = "Time per sort";
    // The legend's entry for the min-max bands; no entry when empty.
    std::string bandLabel;
    std::vector<FigureSeries> series;
    // Log time axis (decades) or linear from 0. Keys on a log axis suit geometric sizes; with a
    // size of 0 or less the key axis stays linear.
    bool logTime = true;
    bool logKeys = false;
};

// The graph window's five colours in sort index order, then further distinct ones; the
// sequence repeats after 12.
Colour seriesColour(int index);

enum class FigureFormat { svg, pdf, png };

// The format a file name asks for by its extension: .svg, .pdf or .png in any case. False for
// any other name.
bool figureFormatFor(const std::string& path, FigureFormat& format);

// Least and greatest figure sizes: text stays readable, and a PNG's pixels stay within memory.
constexpr int minFigureWidth = 400, minFigureHeight = 250, maxFigureSide = 8192;

// The figure's file, width x height (PNG pixels; SVG and PDF points), into `bytes`. False with a
// reason when cairo fails; std::bad_alloc when memory runs out.
bool renderFigure(const FigureData& data, FigureFormat format, int width, int height,
                  std::string& bytes, std::string& error);

}  // namespace kestrova
