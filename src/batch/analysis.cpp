/*
 * Summarises a measured run in place: for each routine it aggregates every size's wall times, fits
 * growth to the recorded times weighted by each point's medianLogError, and optionally fits
 * operation counts. When the report is careful, it then lists each routine pair whose min-to-max
 * ranges touch at some size.
 */
#include "analysis.h"

#include <cmath>

double medianLogError(const std::vector<double>& batches) {
    const std::size_t k = batches.size();
    // An empty list also gives 0.
    if (k < 2) return 0;
    double mean = 0;
    for (double b : batches)
        mean += std::log(b > 0 ? b : 1e-300);
    mean /= static_cast<double>(k);
    double squares = 0;
    for (double b : batches) {
        const double d = std::log(b > 0 ? b : 1e-300) - mean;
        squares += d * d;
    }
    // Sample deviation over k - 1: batches 1 and e give logs 0 and 1, spread ≈ 0.707, and a result
    // of 1.2533 × 0.707 / √2 ≈ 0.627.
    const double spread = std::sqrt(squares / static_cast<double>(k - 1));
    return 1.2533 * spread / std::sqrt(static_cast<double>(k));
}

void analyse(BatchReport& r) {
    const std::size_t routines = r.routines.size();
    const std::vector<int>& sizes = r.measured.sizes;
    const std::vector<double> n(sizes.begin(), sizes.end());
    r.stats.assign(routines, {});
    r.timeFits.assign(routines, {});
    r.countFits.assign(routines, {});
    for (std::size_t i = 0; i < routines; ++i) {
        std::vector<double> times, noise, counts;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const kestrova::PointResult& p = r.measured.points[i][k];
            r.stats[i].push_back(kestrova::aggregate(p.wall));
            times.push_back(r.recorded(static_cast<int>(i), static_cast<int>(k)));
            // Noise gets an entry only for points with more than one batch, so it can be shorter
            // than times.
            if (p.wall.size() > 1) noise.push_back(medianLogError(p.wall));
            counts.push_back(static_cast<double>(p.count));
        }
        r.timeFits[i] = fitGrowth(n, times, noise);
        if (r.counts && r.routines[i].index >= 0) r.countFits[i] = fitGrowth(n, counts, {});
    }
    r.overlaps.clear();
    // Cleared first so that a repeated call does not accumulate pairs.
    if (!r.careful) return;
    for (std::size_t a = 0; a < routines; ++a) {
        for (std::size_t b = a + 1; b < routines; ++b) {
            BatchReport::Overlap o{static_cast<int>(a), static_cast<int>(b), {}};
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                const kestrova::Aggregates &x = r.stats[a][k], &y = r.stats[b][k];
                // The ranges are closed, so [1, 3] and [3, 5] count as overlapping.
                if (x.min <= y.max && y.min <= x.max) o.sizes.push_back(sizes[k]);
            }
            if (!o.sizes.empty()) r.overlaps.push_back(o);
        }
    }
}
