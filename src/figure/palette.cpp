#include "figure.h"

namespace kestrova {

Colour seriesColour(int index) {
    // The first five are the graph window's, so a figure and the window agree on which colour is
    // which routine. The rest stay apart from those and from each other on white and in grey.
    static const Colour colours[] = {
        {0.0, 0.9, 0.0},    {0.0, 0.0, 0.9},   {0.9, 0.45, 0.0},  {0.9, 0.0, 0.0},
        {0.75, 0.0, 0.95},  {0.0, 0.6, 0.65},  {0.55, 0.35, 0.1}, {0.95, 0.35, 0.65},
        {0.35, 0.35, 0.35}, {0.55, 0.55, 0.0}, {0.1, 0.2, 0.45},  {0.5, 0.8, 1.0},
    };
    constexpr int count = sizeof colours / sizeof colours[0];
    return colours[((index % count) + count) % count];
}

}  // namespace kestrova
