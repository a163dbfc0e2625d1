// The figures' colour-blind-safe palette, and each routine's colour and marker by who it is.
#include <algorithm>
#include <cstdint>

#include "figure.h"

namespace kestrova {

namespace {

constexpr Colour hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

// Okabe and Ito's eight hues (vermillion-orange, blue, bluish green, reddish purple, orange,
// sky blue, yellow; grey for their black, which the axes already wear), each first darkened in
// linear light until it has 3:1 contrast on white, as lines and marks need (WCAG 1.4.11): their
// orange, sky blue and yellow have barely 2:1, and their yellow 1.3:1. Darkened so, three pairs
// fell to a CIE76 difference (CIELAB, D65) of 3 to 10 under simulated protanopia or
// deuteranopia. A search over 8-bit sRGB then moved each colour as little as it could (the sum
// of its CIE76 distances from the darkened hue) while every pair kept at least 23 under normal
// vision and under Machado, Oliveira and Fernandes' (2009) protanopia, deuteranopia and
// tritanopia at severity 1, applied in linear RGB, every colour kept 23 from the axes' ink and
// 3.1:1 on white. Worst pair: 23.0 (protanopia and deuteranopia); least contrast 3.11:1, the
// orange. tests/figure/palette_test.cpp checks all of it.
constexpr Colour palette[paletteSize] = {
    hex(0xe87014),  // orange: insertion sort
    hex(0x005593),  // blue: binary insertion sort
    hex(0x00a582),  // bluish green: Shell sort
    hex(0xbe7bb7),  // reddish purple: merge sort
    hex(0x8e4f00),  // brown (Okabe and Ito's orange, darkened): quick sort
    hex(0x7d8ae8),  // periwinkle (their sky blue): the first plug-in colour
    hex(0x959453),  // olive (their yellow)
    hex(0x555558),  // grey (their black)
};

// Marker shapes in palette order: a built-in keeps its colour's shape, and so does each plug-in
// pair of the first tier.
constexpr MarkerShape shapes[paletteSize] = {
    MarkerShape::circle,       MarkerShape::square, MarkerShape::triangle, MarkerShape::diamond,
    MarkerShape::triangleDown, MarkerShape::star,   MarkerShape::cross,    MarkerShape::plus};

constexpr int firstTier = paletteSize - builtInRoutines;  // pairs of a colour no built-in has

// Plug-in pair number `k`: first the three colours the built-ins leave, each with its own
// marker; then every other colour with every other marker, nearest marker first, so that the
// ninth routine on still differs from all before it in colour or in marker.
RoutineLook pluginPair(int k) {
    if (k < firstTier) return {palette[builtInRoutines + k], shapes[builtInRoutines + k]};
    k -= firstTier;
    const int offset = 1 + (k / paletteSize) % (paletteSize - 1);
    const int c = k % paletteSize;
    return {palette[c], shapes[(c + offset) % paletteSize]};
}

constexpr int pluginPairs = firstTier + paletteSize * (paletteSize - 1);

// FNV-1a over the name's bytes: the same on every machine and in every run, as std::hash is not.
std::uint32_t nameHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

}  // namespace

Colour seriesColour(int index) {
    return palette[((index % paletteSize) + paletteSize) % paletteSize];
}

RoutineLook routineLook(int sortIndex) {
    if (sortIndex < 0 || sortIndex >= builtInRoutines) sortIndex = 0;
    return {palette[sortIndex], shapes[sortIndex]};
}

std::vector<RoutineLook> pluginLooks(const std::vector<std::string>& names) {
    const int count = static_cast<int>(names.size());
    // Who chooses first: the lower hash, then the name, then the position of a repeated name.
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const std::uint32_t ha = nameHash(names[a]), hb = nameHash(names[b]);
        if (ha != hb) return ha < hb;
        if (names[a] != names[b]) return names[a] < names[b];
        return a < b;
    });
    std::vector<bool> taken(pluginPairs, false);
    std::vector<RoutineLook> looks(count);
    int assigned = 0;
    for (int i : order) {
        const int wish = static_cast<int>(nameHash(names[i]) % firstTier);
        int pick = -1;
        for (int step = 0; step < firstTier && pick < 0; ++step) {
            const int k = (wish + step) % firstTier;
            if (!taken[k]) pick = k;
        }
        for (int k = firstTier; k < pluginPairs && pick < 0; ++k)
            if (!taken[k]) pick = k;
        // More plug-ins than pairs: they repeat, in turn.
        if (pick < 0) pick = assigned % pluginPairs;
        taken[pick] = true;
        looks[i] = pluginPair(pick);
        ++assigned;
    }
    return looks;
}

std::vector<RoutineLook> routineLooks(const std::vector<RoutineId>& routines) {
    std::vector<std::string> names;
    for (const RoutineId& r : routines)
        if (r.sortIndex < 0) names.push_back(r.name);
    const std::vector<RoutineLook> plugins = pluginLooks(names);
    std::vector<RoutineLook> looks;
    std::size_t next = 0;
    for (const RoutineId& r : routines)
        looks.push_back(r.sortIndex >= 0 ? routineLook(r.sortIndex) : plugins[next++]);
    return looks;
}

}  // namespace kestrova
