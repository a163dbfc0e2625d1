// The routines' colours and markers: apart for every common colour-vision deficiency, readable on
// white, and the same for a routine in every run whatever else the run holds.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "drawing.h"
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

// CIEDE2000 (Sharma, Wu and Dalal 2005), kL = kC = kH = 1: the difference people see, which
// CIE76 overstates among saturated colours and understates among greys far from mid-grey.
double deltaE2000(Lab p, Lab q) {
    const double pi = std::acos(-1.0), degrees = 180 / pi;
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double cp1 = std::hypot(a1, p.b), cp2 = std::hypot(a2, q.b);
    const auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a) * degrees;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.l - p.l, dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh / 2 / degrees);
    const double lMean = (p.l + q.l) / 2, cpMean = (cp1 + cp2) / 2;
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hMean = (h1 + h2) / 2;
        else
            hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t =
        1 - 0.17 * std::cos((hMean - 30) / degrees) + 0.24 * std::cos(2 * hMean / degrees) +
        0.32 * std::cos((3 * hMean + 6) / degrees) - 0.20 * std::cos((4 * hMean - 63) / degrees);
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
    const double sl =
        1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
    const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(2 * dTheta / degrees) * rc;
    return std::sqrt((dL / sl) * (dL / sl) + (dC / sc) * (dC / sc) + (dH / sh) * (dH / sh) +
                     rt * (dC / sc) * (dH / sh));
}

// The colour printed in grey: its own lightness, no hue.
Lab grey(Colour c) {
    Lab lab = seen(c, nullptr);
    return {lab.l, 0, 0};
}

// The least CIEDE2000 difference between the greys of any two of `colours`.
double closestGreys(const std::vector<Colour>& colours, std::string& which) {
    double least = INFINITY;
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j) {
            const double d = deltaE2000(grey(colours[i]), grey(colours[j]));
            if (d < least) {
                least = d;
                which = std::to_string(i) + " and " + std::to_string(j);
            }
        }
    return least;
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

TEST(Palette, CIEDE2000AgreesWithSharmasTable) {
    // Pairs of Sharma, Wu and Dalal's test data, which exercise the hue's wrap and the rotation
    // term; and a pair of greys, as the grey test below compares.
    const struct {
        Lab p, q;
        double expected;
    } pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
        {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
        {{50, 0, 0}, {40, 0, 0}, 10 / (1 + 0.015 * 25 / std::sqrt(45.0))},
    };
    for (const auto& pair : pairs) {
        EXPECT_NEAR(deltaE2000(pair.p, pair.q), pair.expected, 1e-4);
        EXPECT_NEAR(deltaE2000(pair.q, pair.p), pair.expected, 1e-4);
    }
}

// Printed in black and white, every curve of the five must still read apart by its grey, and
// so must any two plug-ins' curves: lightness steps of at least 10 (CIEDE2000), which also
// keep them apart under every colour-vision deficiency, where hue fails first.
TEST(Palette, EveryTwoRoutinesDifferInGrey) {
    std::vector<Colour> builtIns, plugIns;
    for (int i = 0; i < builtInRoutines; ++i)
        builtIns.push_back(routineLook(i).colour);
    // The three colours a plug-in may take before any repeats, and the two example plug-ins'.
    for (const RoutineLook& look : pluginLooks({"heap sort", "radix sort", "tim sort"}))
        plugIns.push_back(look.colour);
    std::vector<Colour> examples;
    for (const RoutineLook& look : pluginLooks({"heapSort", "quickSortPlugin"}))
        examples.push_back(look.colour);
    std::string which;
    EXPECT_GE(closestGreys(builtIns, which), 10.0) << "built-ins " << which;
    EXPECT_GE(closestGreys(plugIns, which), 10.0) << "plug-ins " << which;
    EXPECT_GE(closestGreys(examples, which), 10.0) << "the example plug-ins";
}

// A plug-in's colour stands as far from every built-in's as the built-ins stand from each
// other, under normal vision and each deficiency.
TEST(Palette, APlugInIsAsFarFromTheBuiltInsAsTheyAreFromEachOther) {
    std::vector<Colour> builtIns;
    for (int i = 0; i < builtInRoutines; ++i)
        builtIns.push_back(routineLook(i).colour);
    const std::vector<RoutineLook> plugIns = pluginLooks({"heap sort", "radix sort", "tim sort"});
    for (const Vision& vision : visions) {
        SCOPED_TRACE(vision.name);
        const double apart = closestPair(builtIns, vision);
        for (const RoutineLook& plugIn : plugIns) {
            for (const Colour& b : builtIns) {
                EXPECT_GE(deltaE(seen(plugIn.colour, vision.matrix), seen(b, vision.matrix)), apart)
                    << plugIn.colour.r << "," << plugIn.colour.g << "," << plugIn.colour.b;
                // And clearly apart as people see colours, where CIE76 flatters saturated ones.
                EXPECT_GE(deltaE2000(seen(plugIn.colour, vision.matrix), seen(b, vision.matrix)),
                          10.0)
                    << plugIn.colour.r << "," << plugIn.colour.g << "," << plugIn.colour.b;
            }
        }
    }
}

// A curve must not read as the axes' ink nor as a grid line's grey: each colour stands apart from
// the ink under every vision, and carries a hue of its own (its red, green and blue spread).
TEST(Palette, EveryColourStandsApartFromTheAxesInkAndFromGrey) {
    for (int i = 0; i < paletteSize; ++i) {
        const Colour c = seriesColour(i);
        SCOPED_TRACE(i);
        for (const Vision& vision : visions)
            EXPECT_GE(deltaE(seen(c, vision.matrix), seen(ink, vision.matrix)), 19.0)
                << vision.name;
        EXPECT_GE(std::fmax(c.r, std::fmax(c.g, c.b)) - std::fmin(c.r, std::fmin(c.g, c.b)), 0.4);
    }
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
        EXPECT_GE(closestPair(colours, vision), 24.0);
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
        {"insertion sort", 0x0fa5a0, MarkerShape::circle},
        {"binary insertion sort", 0x01007c, MarkerShape::square},
        {"Shell sort", 0xbe5956, MarkerShape::triangle},
        {"merge sort", 0x6d47b4, MarkerShape::diamond},
        {"quick sort", 0x850413, MarkerShape::triangleDown},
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
