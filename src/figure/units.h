// Times, ratios and key counts as people read them: 312 µs, 1.25 ms, ×1.25, 10,000.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace kestrova {

// A unit of time for labels: its symbol and its length in seconds.
struct TimeUnit {
    const char* symbol;  // "ns", "µs" (UTF-8), "ms" or "s"
    double seconds;
};

// The largest unit in which `seconds` reads at least 1 (ns below a microsecond, s from one second
// up; 0 and values that are not finite read in s).
TimeUnit unitFor(double seconds);

// `seconds` in its own unit, to three significant digits, trailing zeros dropped: "312 µs",
// "1.25 ms", "0 s"; "1,500 s" and "2.5e+07 s" for the very long. Not a finite number: "n/a".
std::string formatSeconds(double seconds);

// `seconds` in `unit` with `decimals` digits after the point, and the unit: "0.5 ms". Zero reads
// "0" without a unit, as an axis starts.
std::string formatSecondsIn(double seconds, TimeUnit unit, int decimals);

// A ratio of times as a factor, to three significant digits: "\u00d71.12", "\u00d70.953",
// "\u00d71,230". Not a finite number: "n/a".
std::string formatRatio(double ratio);

// A whole number with a comma between thousands: 1234567 reads "1,234,567", -1500 "-1,500".
// Rounded to the nearest whole number first.
std::string formatCount(double value);

// Counts as a sentence lists them: "1,000", "1,000 and 2,000", "1,000, 2,000 and 5,000"; past
// `most` of them the rest are counted instead: "1,000, 2,000 and 3 more".
template <typename Count>
std::string countList(const std::vector<Count>& counts,
                      std::size_t most = std::numeric_limits<std::size_t>::max()) {
    std::string text;
    const std::size_t shown = counts.size() < most ? counts.size() : most;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += i + 1 == shown && shown == counts.size() ? " and " : ", ";
        text += formatCount(static_cast<double>(counts[i]));
    }
    if (counts.size() > shown) text += " and " + std::to_string(counts.size() - shown) + " more";
    return text;
}

}  // namespace kestrova
