// The figure styles: their names, default and least sizes, for the figure and for --help.
#include <cstdio>

#include "figure.h"

namespace kestrova {

namespace {

// Paper: 221 pt wide, the narrowest common column (an 11 pt two-column A4 article; ACM's is
// 241 pt, IEEE's 252 pt), at a little under 4:3 so that two figures and their captions fit a
// column's height. Included at \linewidth in any of them it is drawn at its size or larger, so
// no text falls below 8 pt. Slide: a 16:9 slide's pixels. Poster:
// 1600 x 1000 points is 56 cm wide, half the width of an A0 poster, read from one to two metres.
const std::vector<FigureStyleInfo> styles = {
    {FigureStyle::screen, "screen", 1200, 750, minFigureWidth, minFigureHeight, 1,
     "a monitor: text grows with the figure"},
    {FigureStyle::paper, "paper", 221, 175, 216, 170, 300.0 / 72,
     "one column of a printed article, in points: text 8 pt and up in columns 221 pt or wider, "
     "no title"},
    {FigureStyle::slide, "slide", 1280, 720, 960, 540, 1,
     "a 16:9 slide: tick labels 20 px and lines 4 px, still readable at half size"},
    {FigureStyle::poster, "poster", 1600, 1000, 1120, 700, 150.0 / 72,
     "half an A0 poster's width, in points: text 27 pt and up"},
};

}  // namespace

const std::vector<FigureStyleInfo>& figureStyles() {
    return styles;
}

const FigureStyleInfo& figureStyleInfo(FigureStyle style) {
    for (const FigureStyleInfo& info : styles)
        if (info.style == style) return info;
    return styles.front();
}

bool figureStyleFor(const std::string& name, FigureStyle& style) {
    for (const FigureStyleInfo& info : styles) {
        if (name == info.name) {
            style = info.style;
            return true;
        }
    }
    return false;
}

std::string figureStylesHelp() {
    std::string text;
    for (const FigureStyleInfo& info : styles) {
        char line[200];
        const std::string size = std::to_string(info.width) + "x" + std::to_string(info.height);
        std::snprintf(line, sizeof line, "%-8s %-10s %s%s\n", info.name, size.c_str(), info.purpose,
                      info.style == FigureStyle::screen ? " (the default)" : "");
        text += line;
    }
    return text;
}

}  // namespace kestrova
