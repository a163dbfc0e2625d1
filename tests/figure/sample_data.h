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

// The ratio view. `compare`: each routine's time in a new run over a base run, near 1, with one
// routine slower, one faster, the rest not told apart and one point disturbed; otherwise each
// routine's time over quick sort's (which is left out), from a fifth to twenty times.
inline kestrova::FigureData sampleRatioFigure(bool compare, int points = 10) {
    kestrova::FigureData data = sampleFigure(points);
    data.value = kestrova::ValueKind::ratio;
    data.bandLabel = "95 % interval";
    data.title = compare ? "New run \xC3\xB7 base run, random keys"
                         : "Time relative to Quick Sort, random keys";
    data.ratioTitle = compare ? "New time \xC3\xB7 base time" : "Time \xC3\xB7 Quick Sort's";
    data.referenceLabel = compare ? "same time as the base run" : "same time as Quick Sort";
    const std::vector<double> quick = data.series[4].y;
    if (!compare) data.series.pop_back();
    const double shifts[] = {1.0, 0.9, 1.02, 1.25, 1.0};
    for (std::size_t k = 0; k < data.series.size(); ++k) {
        kestrova::FigureSeries& s = data.series[k];
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            const double wobble = 0.015 * std::sin(2.0 * i + 3.0 * k);
            const double r = compare ? shifts[k] * (1 + wobble) : s.y[i] / quick[i];
            const double half = compare ? 0.035 + 0.01 * ((i + k) % 3) : 0.06;
            s.y[i] = r;
            s.low[i] = r * (1 - half);
            s.high[i] = r * (1 + half);
        }
    }
    if (compare) data.series[4].disturbed.assign(points, false);
    if (compare && points > 6) data.series[4].disturbed[6] = true;
    return data;
}

// Runs overlaid on one time figure: `runs` runs of the first `routines` routines, each run a
// little slower than the one before, labelled by host and date.
inline kestrova::FigureData sampleOverlayFigure(int runs, int routines, bool bands) {
    const kestrova::FigureData one = sampleFigure(10, 1000, 10000, bands);
    kestrova::FigureData data = one;
    data.series.clear();
    const char* counts[] = {"One run", "Two runs", "Three runs", "Four runs"};
    data.title = std::string(counts[(runs - 1) % 4]) + " of random keys, 1,000 to 10,000 keys";
    const char* labels[] = {"laptop 2026-12-01", "laptop 2026-12-08", "desk 2026-12-09",
                            "desk 2026-12-10"};
    for (int r = 0; r < runs; ++r)
        data.runs.push_back(labels[r % 4]);
    for (int k = 0; k < routines; ++k) {
        for (int r = 0; r < runs; ++r) {
            kestrova::FigureSeries s = one.series[k];
            s.run = r;
            for (std::size_t i = 0; i < s.y.size(); ++i) {
                const double f = 1 + 0.12 * r + 0.02 * std::sin(5.0 * i + r);
                s.y[i] *= f;
                if (bands) {
                    s.low[i] *= f;
                    s.high[i] *= f;
                }
            }
            data.series.push_back(s);
        }
    }
    return data;
}
