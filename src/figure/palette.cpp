// The figures' colour-blind-safe palette, and each routine's colour and marker by who it is.
#include <algorithm>
#include <cstdint>

#include "figure.h"

namespace kestrova {

namespace {

constexpr Colour hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

// Each colour 3:1 or more against white, as lines and marks need (WCAG 1.4.11), and the five
// built-ins' at five lightness steps (CIELAB L* 61, 50, 40, 27 and 12), each pair at least 10
// apart in CIEDE2000 when printed in grey; the three plug-in colours at three steps of their own
// (L* 54, 41, 27). A search over 8-bit sRGB, from Okabe and Ito's hues, then kept every pair of
// the eight at least 24.6 apart (CIE76, CIELAB D65) under normal vision and under Machado,
// Oliveira and Fernandes' (2009) protanopia, deuteranopia and tritanopia at severity 1, applied
// in linear RGB, with each plug-in colour at least as far from every built-in as the built-ins
// are from each other, every colour at least 19.7 from the axes' ink, and none near a grey (the
// spread of its red, green and blue at least 0.4); a second search then moved the plug-in
// colours alone to keep them at least 10.1 from every colour in CIEDE2000 under every vision
// (the built-ins keep 18.8 from each other). Worst pair: 24.6 (CIE76, deuteranopia); least
// contrast 3.04:1, the teal. tests/figure/palette_test.cpp checks all of it. The dashes
// (runDash, by marker) tell the curves apart in grey a second way.
constexpr Colour palette[paletteSize] = {
    hex(0x0fa5a0),  // teal: insertion sort
    hex(0x01007c),  // navy: binary insertion sort
    hex(0xbe5956),  // terracotta: Shell sort
    hex(0x6d47b4),  // violet: merge sort
    hex(0x850413),  // dark red: quick sort
    hex(0xf73504),  // vermilion: the first plug-in colour
    hex(0x0248ff),  // blue
    hex(0x781150),  // plum
};

// Marker shapes in palette order: a built-in keeps its colour's shape, and so does each plug-in
// pair of the first tier. Each shape comes with the dash of its number (runDash), which paper
// figures draw.
constexpr MarkerShape shapes[paletteSize] = {
    MarkerShape::circle,       MarkerShape::square, MarkerShape::triangle, MarkerShape::diamond,
    MarkerShape::triangleDown, MarkerShape::star,   MarkerShape::cross,    MarkerShape::plus};

constexpr int firstTier = paletteSize - builtInRoutines;  // pairs of a colour no built-in has

// Plug-in pair number `k`: first the three colours the built-ins leave, each with its own
// marker; then every other colour with every other marker, nearest marker first, so that the
// ninth routine on still differs from all before it in colour or in marker.
RoutineLook pluginPair(int k) {
    if (k < firstTier)
        return {palette[builtInRoutines + k], shapes[builtInRoutines + k], builtInRoutines + k};
    k -= firstTier;
    const int offset = 1 + (k / paletteSize) % (paletteSize - 1);
    const int c = k % paletteSize;
    return {palette[c], shapes[(c + offset) % paletteSize], (c + offset) % paletteSize};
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
    return {palette[sortIndex], shapes[sortIndex], sortIndex};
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
