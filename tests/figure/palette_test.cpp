// The routines' colours and markers: apart for every common colour-vision deficiency, readable on
// white, and the same for a routine in every run whatever else the run holds.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "figure.h"

using namespace kestrova;

namespace {

struct Lab {
    double l, a, b;
};

double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG's contrast ratio against white.
double contrastOnWhite(Colour c) {
    const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    return 1.05 / (y + 0.05);
}

using Matrix = double[3][3];

// Machado, Oliveira and Fernandes (2009), severity 1, on linear RGB.
const Matrix protanopia = {{0.152286, 1.052583, -0.204868},
                           {0.114503, 0.786281, 0.099216},
                           {-0.003882, -0.048116, 1.051998}};
const Matrix deuteranopia = {{0.367322, 0.860646, -0.227968},
                             {0.280085, 0.672501, 0.047413},
                             {-0.011820, 0.042940, 0.968881}};
const Matrix tritanopia = {{1.255528, -0.076749, -0.178779},
                           {-0.078411, 0.930809, 0.147602},
                           {0.004733, 0.691367, 0.303900}};

// The colour as CIELAB (D65), seen through `vision` (none: normal vision).
Lab seen(Colour c, const Matrix* vision) {
    double rgb[3] = {linear(c.r), linear(c.g), linear(c.b)};
    if (vision != nullptr) {
        double out[3];
        for (int i = 0; i < 3; ++i) {
            const double v =
                (*vision)[i][0] * rgb[0] + (*vision)[i][1] * rgb[1] + (*vision)[i][2] * rgb[2];
            out[i] = std::fmin(1.0, std::fmax(0.0, v));
        }
        std::copy(out, out + 3, rgb);
    }
    const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    const auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// CIE76: the distance in CIELAB.
double deltaE(Lab p, Lab q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
}

struct Vision {
    const char* name;
    const Matrix* matrix;
};
const Vision visions[] = {{"normal vision", nullptr},
                          {"protanopia", &protanopia},
                          {"deuteranopia", &deuteranopia},
                          {"tritanopia", &tritanopia}};

// The least CIE76 difference between any two of `colours` under `vision`.
double closestPair(const std::vector<Colour>& colours, const Vision& vision) {
    double least = INFINITY;
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j)
            least = std::fmin(
                least, deltaE(seen(colours[i], vision.matrix), seen(colours[j], vision.matrix)));
    return least;
}

Colour hex(unsigned rgb) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

bool same(Colour a, Colour b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(Palette, TheMeasuresCatchWhatTheyAreFor) {
    // Okabe and Ito's yellow is too light for a line on white; red and green, which normal vision
    // tells apart at once, fall together under deuteranopia.
    EXPECT_LT(contrastOnWhite(hex(0xf0e442)), 3);
    const std::vector<Colour> redGreen = {hex(0xd62728), hex(0x2ca02c)};
    EXPECT_GT(closestPair(redGreen, visions[0]), 60);
    EXPECT_LT(closestPair(redGreen, visions[2]), 10);
}

TEST(Palette, EightRoutinesStayApartUnderEveryDeficiencyAndReadOnWhite) {
    // The five built-ins and three plug-ins: every colour a run of eight routines is given.
    std::vector<Colour> colours;
    for (int i = 0; i < builtInRoutines; ++i)
        colours.push_back(routineLook(i).colour);
    for (const RoutineLook& look : pluginLooks({"heap sort", "radix sort", "tim sort"}))
        colours.push_back(look.colour);
    for (const Colour& c : colours)
        EXPECT_GE(contrastOnWhite(c), 3.0) << c.r << "," << c.g << "," << c.b;
    for (const Vision& vision : visions) {
        SCOPED_TRACE(vision.name);
        EXPECT_GE(closestPair(colours, vision), 20.0);
    }
    std::vector<Colour> palette;
    for (int i = 0; i < paletteSize; ++i)
        palette.push_back(seriesColour(i));
    for (const Colour& c : colours) {
        bool inPalette = false;
        for (const Colour& p : palette)
            inPalette = inPalette || same(c, p);
        EXPECT_TRUE(inPalette);
    }
}

TEST(Palette, EachBuiltInRoutineKeepsItsColourAndMarker) {
    const struct {
        const char* name;
        unsigned colour;
        MarkerShape marker;
    } builtIns[] = {
        {"insertion sort", 0xe87014, MarkerShape::circle},
        {"binary insertion sort", 0x005593, MarkerShape::square},
        {"Shell sort", 0x00a582, MarkerShape::triangle},
        {"merge sort", 0xbe7bb7, MarkerShape::diamond},
        {"quick sort", 0x8e4f00, MarkerShape::triangleDown},
    };
    for (int i = 0; i < builtInRoutines; ++i) {
        SCOPED_TRACE(builtIns[i].name);
        EXPECT_TRUE(same(routineLook(i).colour, hex(builtIns[i].colour)));
        EXPECT_EQ(routineLook(i).marker, builtIns[i].marker);
        // Whatever other routines share the run.
        const std::vector<RoutineLook> mixed =
            routineLooks({{-1, "heap sort"}, {4 - i, ""}, {i, ""}});
        EXPECT_TRUE(same(mixed[2].colour, hex(builtIns[i].colour)));
        EXPECT_EQ(mixed[2].marker, builtIns[i].marker);
    }
}

std::pair<int, int> key(const RoutineLook& look) {
    return {static_cast<int>(std::lround(look.colour.r * 255)) * 65536 +
                static_cast<int>(std::lround(look.colour.g * 255)) * 256 +
                static_cast<int>(std::lround(look.colour.b * 255)),
            static_cast<int>(look.marker)};
}

TEST(Palette, APlugInLooksTheSameInEveryRunAndNoTwoRoutinesLookAlike) {
    const RoutineLook heap = pluginLooks({"heap sort"})[0];
    std::set<std::pair<int, int>> builtIn;
    for (int i = 0; i < builtInRoutines; ++i)
        builtIn.insert(key(routineLook(i)));
    EXPECT_EQ(builtIn.count(key(heap)), 0u) << "not a built-in's look";

    // The look a name takes alone, it keeps beside other names that want other pairs, and in
    // any order.
    std::vector<std::string> names;
    for (int i = 0; names.size() < 3 && i < 100; ++i) {
        const std::string name = "plug-in " + std::to_string(i);
        bool clash = false;
        for (const std::string& n : names)
            clash = clash || key(pluginLooks({n})[0]) == key(pluginLooks({name})[0]);
        if (!clash) names.push_back(name);
    }
    ASSERT_EQ(names.size(), 3u) << "three names that each want their own pair";
    const std::vector<RoutineLook> together = pluginLooks(names);
    const std::vector<RoutineLook> reversed = pluginLooks({names[2], names[1], names[0]});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(key(together[i]), key(pluginLooks({names[i]})[0]));
        EXPECT_EQ(key(reversed[2 - i]), key(together[i]));
    }

    // Names that want the same pair: one keeps it, the other takes another, the same way in
    // either order.
    std::string rival;
    for (int i = 0; rival.empty() && i < 100; ++i) {
        const std::string name = "rival " + std::to_string(i);
        if (key(pluginLooks({name})[0]) == key(heap)) rival = name;
    }
    ASSERT_FALSE(rival.empty());
    const std::vector<RoutineLook> pair = pluginLooks({"heap sort", rival});
    const std::vector<RoutineLook> swapped = pluginLooks({rival, "heap sort"});
    EXPECT_NE(key(pair[0]), key(pair[1]));
    EXPECT_EQ(key(pair[0]), key(swapped[1]));
    EXPECT_EQ(key(pair[1]), key(swapped[0]));

    // However many plug-ins, up to every pair there is: no two routines alike.
    std::vector<std::string> many;
    for (int i = 0; i < 59; ++i)
        many.push_back("routine " + std::to_string(i));
    std::set<std::pair<int, int>> seen(builtIn);
    for (const RoutineLook& look : pluginLooks(many))
        EXPECT_TRUE(seen.insert(key(look)).second) << "a look given twice";
    // One more has to repeat a look, but still gets one.
    many.push_back("routine 59");
    EXPECT_EQ(pluginLooks(many).size(), 60u);
}

}  // namespace
