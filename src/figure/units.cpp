// Times, ratios and counts as the labels, hovers and tables write them.
#include "units.h"

#include <cmath>
#include <cstdio>

namespace kestrova {

namespace {

const TimeUnit units[] = {{"ns", 1e-9}, {"\xC2\xB5s", 1e-6}, {"ms", 1e-3}, {"s", 1.0}};

// "%.3g"-like without an exponent: three significant digits, trailing zeros dropped. Values
// that round up to the next power of ten (999.7) keep three digits of the larger magnitude.
std::string threeDigits(double value) {
    char text[64];
    const double magnitude = value == 0.0 ? 0.0 : std::floor(std::log10(std::fabs(value)));
    int decimals = static_cast<int>(2 - magnitude);
    if (decimals < 0) decimals = 0;
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

}  // namespace

TimeUnit unitFor(double seconds) {
    const double magnitude = std::fabs(seconds);
    if (!std::isfinite(magnitude) || magnitude == 0.0) return units[3];
    // A hair below 1 µs that prints as "1e+03 ns" belongs to the next unit: compare after
    // rounding to three digits.
    for (int i = 0; i < 3; ++i) {
        const double rounded = std::stod(threeDigits(magnitude / units[i].seconds));
        if (rounded < 1000.0) return units[i];
    }
    return units[3];
}

std::string formatSeconds(double seconds) {
    if (!std::isfinite(seconds)) return "n/a";
    // Beyond a thousand seconds the digits are grouped, and beyond a million given as a power.
    if (std::fabs(seconds) >= 1e6) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g s", seconds);
        return text;
    }
    if (std::fabs(seconds) >= 999.5) return formatCount(seconds) + " s";
    const TimeUnit unit = unitFor(seconds);
    return threeDigits(seconds / unit.seconds) + " " + unit.symbol;
}

std::string formatSecondsIn(double seconds, TimeUnit unit, int decimals) {
    char text[64];
    const double value = seconds / unit.seconds;
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, value);
    std::string s = text;
    if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) return "0";
    return s + " " + unit.symbol;
}

std::string formatRatio(double ratio) {
    if (!std::isfinite(ratio)) return "n/a";
    if (std::fabs(ratio) >= 999.5) return "\xC3\x97" + formatCount(ratio);
    return "\xC3\x97" + threeDigits(ratio);
}

std::string formatCount(double value) {
    if (!std::isfinite(value)) return "n/a";
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(std::round(value)));
    std::string text;
    const int length = static_cast<int>(std::string(digits).size());
    for (int i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return (value <= -0.5 ? "-" : "") + text;
}

}  // namespace kestrova
