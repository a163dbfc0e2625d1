// A figure of time per sort against keys, and its file as SVG, PDF or PNG. The figure is laid
// out once (layout.h); each format only draws that layout, so the three show the same figure.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct Colour {
    double r = 0, g = 0, b = 0;  // 0 to 1
};

// A routine's mark on its points and in the legend. The first five are the built-in routines';
// the rest go to plug-ins.
enum class MarkerShape { circle, square, triangle, diamond, triangleDown, star, cross, plus };

// The colour, the marker and the dash that stand for one routine in every figure of every run.
// The dash (a runDash pattern) is drawn where the figure asks for it (FigureSeries::dash): in
// print, where grey alone may not tell the curves apart.
struct RoutineLook {
    Colour colour;
    MarkerShape marker = MarkerShape::circle;
    int dash = 0;
};

// One routine's measured points: keys on x, seconds per sort (or, in the ratio view, a ratio of
// times) on y. low and high hold each point's min-max range (in the ratio view its 95 %
// interval), or are empty when it has none. Points whose values are not finite numbers are left
// out.
struct FigureSeries {
    std::string name;
    Colour colour;
    // From the routine's look (routineLook, pluginLooks); empty: the shape of the series'
    // position, circle, square, triangle, ... in turn.
    std::optional<MarkerShape> marker;
    std::vector<double> x, y, low, high;
    // Per point, or empty for none: other work on the machine interrupted most of the point's
    // batches, so its time is not to be trusted. Drawn hollow on a time axis; ringed in the ratio
    // view, where hollow says "cannot be told apart". A note under the figure says so.
    std::vector<bool> disturbed;
    // Ratio view, per point, or empty: whether the program's test tells the ratio from 1 (a
    // filled mark) or not (a hollow one). Empty: from the interval, told apart where low and
    // high lie both above 1 or both below it; without an interval every mark is filled.
    std::vector<bool> toldApart;
    // The run the points come from when several are overlaid: an index into FigureData::runs,
    // which sets the curve's dash. -1: the figure shows one run.
    int run = -1;
    // In a figure of one run (run < 0), the routine's own dash (RoutineLook::dash, a runDash
    // pattern), in its curve and its legend sample; -1: solid.
    int dash = -1;
};

// Where a figure will be seen, which sets its default size and the size of its text and lines.
// Outside screen, text and lines keep their size whatever size the figure is given: a larger
// figure has more room, not larger words.
enum class FigureStyle {
    screen,  // on a monitor, 1200x750: text grows and shrinks with the figure (as before styles)
    paper,   // one column of a printed article, 221 pt wide: every text 8 pt or more
    slide,   // a 16:9 slide, 1280x720 px: still readable when the slide is shown at half size
    poster,  // a poster read from a step or two away
};

// A style's name for the command line, its default size (PNG pixels; SVG and PDF points), the
// least size at which its text fits beside the axes (with up to eight routines of ordinary
// names), and what it is for.
struct FigureStyleInfo {
    FigureStyle style;
    const char* name;
    int width, height;
    int minWidth, minHeight;
    // PNG pixels per unit of size: paper and poster sizes are in points, and their PNG is drawn
    // at 300 and 150 dots per inch, with its resolution in the file, so that it prints sharp and
    // is placed at its size in points.
    double pngScale;
    const char* purpose;
};

// Every style, screen first (the default).
const std::vector<FigureStyleInfo>& figureStyles();
const FigureStyleInfo& figureStyleInfo(FigureStyle style);
// The style called `name` ("paper"); false for any other name.
bool figureStyleFor(const std::string& name, FigureStyle& style);
// One line per style for --help: "paper     221x175  one column of a printed article, ...".
std::string figureStylesHelp();

// Whether the title and subtitle are drawn: as the style has it (all but paper, where the
// caption under the figure carries them), always, or never. The PDF's and SVG's title keep the
// title either way.
enum class FigureHeading { byStyle, shown, hidden };

// Dividing each time by a function of the keys: the growth view. A routine whose time grows as
// that function draws a flat line.
enum class GrowthDivisor { none, n, nLogN, nSquared };

// What the value axis shows: seconds per sort, or a ratio of two times (1: the same time).
enum class ValueKind { time, ratio };

// A key count marked on the key axis with a label, such as the keys that fill a cache.
struct KeyMark {
    double keys = 0;
    std::string label;  // "L1d", "L2"
};

// What a figure shows.
struct FigureData {
    FigureStyle style = FigureStyle::screen;
    FigureHeading heading = FigureHeading::byStyle;
    std::string title, subtitle;
    std::string xTitle = "Keys", yTitle = "Time per sort";
    // The legend's entry for the min-max bands; no entry when empty.
    std::string bandLabel;
    std::vector<FigureSeries> series;
    // Log time axis (decades) or linear from 0. Keys on a log axis suit geometric sizes; with a
    // size of 0 or less the key axis stays linear.
    bool logTime = true;
    bool logKeys = false;
    // The growth view: each time, and its range, divided by n, n log2 n or n^2 of its keys (a
    // point at 1 key or fewer has no n log n, and is left out). The figure writes "n log n":
    // the base changes only the constant, and the figure's face has no subscript 2. The time axis
    // then says what it shows, and a note under the figure what a flat curve means.
    GrowthDivisor per = GrowthDivisor::none;
    // Key counts marked on the key axis where they fall inside it, such as the keys that fill
    // each cache (the program knows the caches' sizes).
    std::vector<KeyMark> keyMarks;
    // Notes under the figure, one paragraph each, such as that each point is a single batch.
    std::vector<std::string> notes;
    // The ratio view: each y a routine's time divided by another's (or a new run's by a base
    // run's) at the same size. Always on a log axis, whatever logTime says, since 2 and 0.5 are
    // as far from 1; ticks read "\u00d70.8", "\u00d71", "\u00d71.25"; a line at 1 carries
    // referenceLabel; `per` is not applied (a ratio has no unit to divide). Ratios of 0 or less
    // are left out.
    ValueKind value = ValueKind::time;
    std::string ratioTitle = "Ratio of times";  // the value axis' title in the ratio view
    std::string referenceLabel = "same time";   // the line at 1; empty: the line alone
    // Runs overlaid on one figure: each run's label ("laptop 2026-12-01", or the user's), in the
    // order of their dashes (runDash), at most overlayRunsDrawn. A series names its run
    // (FigureSeries::run). Empty: one run, every curve solid, as before.
    std::vector<std::string> runs;
};

// The runs an overlay draws at most: one dash each, no two alike, and a legend that names them
// within a share of the figure. Beyond it a routine's curves would repeat a dash in one colour.
constexpr int overlayRunsDrawn = 8;

// The dash of run number `run` (FigureData::runs) in multiples of the curve's width: empty for
// solid (run 0, or -1), then dashed, dotted, dash-dot, long dash, dash-dot-dot, long dash-dot and
// short dash, repeating after overlayRunsDrawn.
std::vector<double> runDash(int run);

// The dash a series is drawn with: its run's in an overlay, otherwise its own (FigureSeries::dash).
std::vector<double> seriesDash(const FigureSeries& series);

// f(n) for the growth view: n, n log2 n or n^2; not a number where it says nothing (n log n at
// 1 key or fewer, any at 0 or fewer).
double growthDivisor(GrowthDivisor per, double keys);
// What the growth view's time axis shows: "Time per sort \u00f7 n (per key)"; `brief`:
// "Time \u00f7 n", for a short axis.
std::string growthAxisTitle(GrowthDivisor per, bool brief = false);

// The figures' palette: eight colours, each at least 3:1 against white, that stay apart under
// every common colour-vision deficiency (palette.cpp says how far). The first five are the
// built-in routines' in sort index order; the sequence repeats after eight. Prefer routineLook
// and pluginLooks, which give each routine its own colour and marker by who it is, not where it
// stands.
constexpr int paletteSize = 8;
Colour seriesColour(int index);

// The five built-in routines: sort index 0 insertion, 1 binary insertion, 2 Shell, 3 merge,
// 4 quick sort.
constexpr int builtInRoutines = 5;

// A built-in routine's look, the same in every figure. An index outside 0-4 reads as 0.
RoutineLook routineLook(int sortIndex);

// The looks of a run's plug-ins, one per name in the same order. A name takes the pair its hash
// picks among the three colours and markers the built-ins leave free, so the same plug-in looks
// the same in every run; when two names pick one pair, the name of lower hash keeps it and the
// other takes the next free pair, first among those three, then pairs of a colour and a marker
// that no built-in and no earlier plug-in has together. The result depends on the set of names,
// not on their order.
std::vector<RoutineLook> pluginLooks(const std::vector<std::string>& names);

// Who a routine is: a built-in by its sort index (0-4), or a plug-in (sortIndex < 0) by name.
struct RoutineId {
    int sortIndex = -1;
    std::string name;
};

// Every routine's look for a run that mixes built-ins and plug-ins, in the same order.
std::vector<RoutineLook> routineLooks(const std::vector<RoutineId>& routines);

enum class FigureFormat { svg, pdf, png };

// The format a file name asks for by its extension: .svg, .pdf or .png in any case. False for
// any other name.
bool figureFormatFor(const std::string& path, FigureFormat& format);

// Least and greatest figure sizes of the screen style: text stays readable, and a PNG's pixels
// stay within memory. Other styles have their own least sizes (FigureStyleInfo); the greatest is
// the same for all.
constexpr int minFigureWidth = 400, minFigureHeight = 250, maxFigureSide = 8192;

// The figure's file, width x height (SVG and PDF points; PNG pixels, times the style's pngScale
// up to maxFigureSide pixels), into `bytes`. False with a reason when cairo fails;
// std::bad_alloc when memory runs out.
bool renderFigure(const FigureData& data, FigureFormat format, int width, int height,
                  std::string& bytes, std::string& error);

}  // namespace kestrova
