// Midranks and tie sizes for the rank tests.
#include "ranks.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrova {

// Sorts indices by value, then gives each run of equal values the mean of the positions it spans,
// and adds t^3 - t for the run's length t to the tie term; a NaN would break the sort's order.
Ranking rankValues(const std::vector<double>& values) {
    const std::size_t n = values.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    Ranking r;
    r.ranks.resize(n);
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first + 1;
        while (last < n && values[order[last]] == values[order[first]])
            ++last;
        // Positions first..last-1 hold ranks first+1..last; their mean is exact in a double.
        const double rank = (static_cast<double>(first + 1) + static_cast<double>(last)) / 2;
        for (std::size_t i = first; i < last; ++i)
            r.ranks[order[i]] = rank;
        // For {5, 3, 5}: the two 5s span ranks 2 and 3, each gets 2.5, and t = 2 adds 6.
        const double t = static_cast<double>(last - first);
        r.tieTerm += t * t * t - t;
        first = last;
    }
    return r;
}

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace kestrova
