// Figures shaped like real runs, for the tests and for a person to look at.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "figure.h"

// Five routines over `points` sizes from `lower` to `upper` keys, timed like a run on random
// keys; with `careful`, each point has a min-max range around it.
inline kestrova::FigureData sampleFigure(int points = 10, double lower = 1000, double upper = 10000,
                                         bool careful = true, bool geometric = false) {
    kestrova::FigureData data;
    data.title = "Time per sort of random keys, 1,000 to 10,000 keys";
    data.subtitle =
        "Careful: 9 batches \xC3\x97 4 sorts per point, median with min\xE2\x80\x93max \xC2\xB7 "
        "seed 42 \xC2\xB7 2025-01-31 12:00 \xC2\xB7 Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz";
    if (careful) data.bandLabel = "min\xE2\x80\x93max of 9 batches";
    const char* names[] = {"Insertion Sort", "Binary Insertion Sort", "Shell Sort", "Merge Sort",
                           "Quick Sort"};
    for (int k = 0; k < 5; ++k) {
        kestrova::FigureSeries s;
        s.name = names[k];
        s.colour = kestrova::routineLook(k).colour;
        s.marker = kestrova::routineLook(k).marker;
        for (int i = 0; i < points; ++i) {
            const double n = points == 1 ? lower
                             : geometric ? lower * std::pow(upper / lower, i / double(points - 1))
                                         : std::round(lower + (upper - lower) * i / (points - 1));
            const double t[] = {1.1e-9 * n * n, 0.55e-9 * n * n, 2e-11 * n * n + 6e-8 * n,
                                9e-8 * n * std::log2(n), 5e-8 * n * std::log2(n)};
            // A little wobble, as measured points have.
            const double y = t[k] * (1 + 0.04 * std::sin(3.0 * i + k));
            s.x.push_back(n);
            s.y.push_back(y);
            if (careful) {
                s.low.push_back(y * (0.93 - 0.02 * k));
                s.high.push_back(y * (1.08 + 0.03 * ((i + k) % 3)));
            }
        }
        data.series.push_back(s);
    }
    return data;
}
