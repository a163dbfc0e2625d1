// Where an axis has its ticks and what they say.
#pragma once

#include <string>
#include <vector>

namespace kestrova {

// One tick: major ticks carry a grid line, and a label unless thinned out; minor ticks neither.
struct Tick {
    double value;
    std::string label;  // empty: no label
    bool major;
};

// A log axis over [lo, hi], both above 0. Major ticks at each power of ten inside, labelled every
// `stride` decades (the powers divisible by it); when fewer than two powers of ten lie inside,
// 1, 2 and 5 times a power of ten are labelled instead. With `minors`, unlabelled ticks at
// 2 to 9 times each power of ten.
std::vector<Tick> logTicks(double lo, double hi, int stride, bool minors,
                           std::string (*label)(double));

// The least of 1, 2 and 5 times a power of ten that is at least `rough` (> 0).
double niceStep(double rough);

// A linear time axis over [lo, hi] (seconds), a major tick at every multiple of `step`, all
// labelled in one unit: the one of the largest tick, with the decimals the step needs.
std::vector<Tick> linearTimeTicks(double lo, double hi, double step);

// A linear key axis over [lo, hi], a major tick at every multiple of `step` (a whole number of
// keys) from 0 up, labelled with thousands separators.
std::vector<Tick> linearKeyTicks(double lo, double hi, double step);

// Labels of a log axis: a time in its own unit ("1 µs", "20 ms"), a number of keys ("10,000"),
// a ratio ("\u00d71.25").
std::string timeTickLabel(double seconds);
std::string keyTickLabel(double keys);
std::string ratioTickLabel(double ratio);

// Ranks of the ratios a ratio axis labels, from 0, the roundest (1 and the powers of ten), to
// ratioRanks - 1, the finest (1.02 and 0.98).
constexpr int ratioRanks = 7;

struct RatioRung {
    double value;
    int rank;
};

// Every ratio a ratio axis over [lo, hi] (both above 0) may label, in increasing order. They
// pair about 1, as far above it as below on a log axis, each pair of one rank: 2 and 0.5
// (rank 1), 1.25 and 0.8, 5 and 0.2 (2), 1.5 and 0.67, 3 and 0.33 (3), 1.1 and 0.9 (4), 1.05 and
// 0.95 (5), 1.02 and 0.98 (6); beyond 10 and below 0.1, the powers of ten (0), 2 and 5 times
// them (2), 3 times them (3), and their inverses.
std::vector<RatioRung> ratioLadder(double lo, double hi);

}  // namespace kestrova
