// Holm's step-down adjustment of p-values.
#include "holm.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrova {

std::vector<double> holmAdjusted(const std::vector<double>& p) {
    const std::size_t m = p.size();
    std::vector<double> clean(m);
    std::transform(p.begin(), p.end(), clean.begin(),
                   [](double v) { return std::isnan(v) ? 1.0 : std::clamp(v, 0.0, 1.0); });
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so tied p-values keep their input order; the running maximum then gives every tie
    // the same adjusted value: p = {0.01, 0.01} gives 0.02 and 0.02.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return clean[a] < clean[b]; });
    std::vector<double> adjusted(m);
    double running = 0;  // the step-down: a later hypothesis is never easier to reject
    for (std::size_t i = 0; i < m; ++i) {
        // The i-th smallest (from 0) is scaled by the m - i hypotheses still open: sorted p =
        // {0.01, 0.02, 0.04} scale to 0.03, 0.04, 0.04.
        const double scaled = static_cast<double>(m - i) * clean[order[i]];
        running = std::max(running, std::min(1.0, scaled));
        adjusted[order[i]] = running;
    }
    return adjusted;
}

}  // namespace kestrova
