// Ticks of the time, key and ratio axes: where they stand and what they say.
#include "ticks.h"

#include <algorithm>
#include <cmath>

#include "units.h"

namespace kestrova {

namespace {

// Values this close to a tick in relative terms count as on it: k * step and 10^k carry
// rounding errors.
constexpr double tolerance = 1e-9;

// The multiples of `step` within [lo, hi], without accumulating rounding errors.
std::vector<double> multiples(double lo, double hi, double step) {
    std::vector<double> values;
    const double first = std::ceil(lo / step - tolerance), last = std::floor(hi / step + tolerance);
    // A step far too small for the range would make an endless axis; the caller chose it from
    // the range, so this only guards against a fault.
    if (!(last - first < 10000)) return values;
    for (double k = first; k <= last; ++k)
        values.push_back(k * step);
    return values;
}

}  // namespace

std::vector<Tick> logTicks(double lo, double hi, int stride, bool minors,
                           std::string (*label)(double)) {
    std::vector<Tick> ticks;
    if (!(lo > 0.0) || !(hi >= lo) || !std::isfinite(hi)) return ticks;
    if (stride < 1) stride = 1;
    const int first = static_cast<int>(std::floor(std::log10(lo))) - 1;
    const int last = static_cast<int>(std::ceil(std::log10(hi))) + 1;
    const auto inside = [&](double v) {
        return v >= lo * (1 - tolerance) && v <= hi * (1 + tolerance);
    };
    int decadesInside = 0;
    for (int k = first; k <= last; ++k)
        decadesInside += inside(std::pow(10.0, k));
    const bool oneTwoFive = decadesInside < 2;
    for (int k = first; k <= last; ++k) {
        const double decade = std::pow(10.0, k);
        for (int m = 1; m <= 9; ++m) {
            const double v = m * decade;
            if (!inside(v)) continue;
            if (m == 1) {
                const bool labelled = oneTwoFive || ((k % stride) + stride) % stride == 0;
                ticks.push_back({v, labelled ? label(v) : std::string(), true});
            } else if (oneTwoFive && (m == 2 || m == 5)) {
                ticks.push_back({v, label(v), true});
            } else if (minors) {
                ticks.push_back({v, std::string(), false});
            }
        }
    }
    return ticks;
}

double niceStep(double rough) {
    if (!(rough > 0.0) || !std::isfinite(rough)) return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= rough * (1 - tolerance)) return m * power;
    }
    return 10.0 * power;
}

std::vector<Tick> linearTimeTicks(double lo, double hi, double step) {
    std::vector<Tick> ticks;
    const std::vector<double> values = multiples(lo, hi, step);
    double largest = 0;
    for (double v : values)
        largest = std::fmax(largest, std::fabs(v));
    const TimeUnit unit = unitFor(largest > 0 ? largest : step);
    // The step in the label's unit is 1, 2 or 5 times 10^e: -e decimals show it exactly.
    const int e = static_cast<int>(std::floor(std::log10(step / unit.seconds) + tolerance));
    const int decimals = e < 0 ? -e : 0;
    for (double v : values) {
        const double value = std::fabs(v) < step * tolerance ? 0.0 : v;
        ticks.push_back({value, formatSecondsIn(value, unit, decimals), true});
    }
    return ticks;
}

std::vector<Tick> linearKeyTicks(double lo, double hi, double step) {
    std::vector<Tick> ticks;
    for (double v : multiples(lo < 0 ? 0 : lo, hi, step < 1 ? 1 : step))
        ticks.push_back({v, keyTickLabel(v), true});
    return ticks;
}

std::vector<RatioRung> ratioLadder(double lo, double hi) {
    std::vector<RatioRung> ladder;
    if (!(lo > 0.0) || !(hi >= lo) || !std::isfinite(hi)) return ladder;
    // From 1 up to 10, and from 1 down to 0.1: the decade about 1 is labelled finest, since
    // ratios of two sorts' times mostly fall there.
    static const RatioRung up[] = {{1, 0},   {1.02, 6}, {1.05, 5}, {1.1, 4}, {1.25, 2},
                                   {1.5, 3}, {2, 1},    {3, 3},    {5, 2}};
    static const RatioRung down[] = {{0.98, 6}, {0.95, 5}, {0.9, 4},  {0.8, 2},
                                     {0.67, 3}, {0.5, 1},  {0.33, 3}, {0.2, 2}};
    // Further decades: 1, 2, 3 and 5 times a power of ten, and below 0.1 their inverses.
    static const RatioRung beyond[] = {{1, 0}, {2, 2}, {3, 3}, {5, 2}};
    static const RatioRung beneath[] = {{1, 0}, {0.5, 2}, {0.33, 3}, {0.2, 2}};
    const int first = static_cast<int>(std::floor(std::log10(lo))) - 1;
    const int last = static_cast<int>(std::ceil(std::log10(hi))) + 1;
    const auto add = [&](double value, int rank) {
        if (value >= lo * (1 - tolerance) && value <= hi * (1 + tolerance))
            ladder.push_back({value, rank});
    };
    for (int k = first; k <= last; ++k) {
        const double decade = std::pow(10.0, k);
        if (k == 0) {
            for (const RatioRung& r : up)
                add(r.value, r.rank);
            for (const RatioRung& r : down)
                add(r.value, r.rank);
        } else if (k > 0) {
            for (const RatioRung& r : beyond)
                add(r.value * decade, r.rank);
        } else {
            // 10^k itself, then the inverses of 2, 3 and 5 times 10^-k below it.
            for (const RatioRung& r : beneath)
                add(r.value * decade, r.rank);
        }
    }
    std::sort(ladder.begin(), ladder.end(),
              [](const RatioRung& a, const RatioRung& b) { return a.value < b.value; });
    return ladder;
}

std::string timeTickLabel(double seconds) {
    return formatSeconds(seconds);
}

std::string keyTickLabel(double keys) {
    return formatCount(keys);
}

std::string ratioTickLabel(double ratio) {
    return formatRatio(ratio);
}

}  // namespace kestrova
