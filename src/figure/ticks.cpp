#include "ticks.h"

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

std::string timeTickLabel(double seconds) {
    return formatSeconds(seconds);
}

std::string keyTickLabel(double keys) {
    return formatCount(keys);
}

}  // namespace kestrova
