// A run record's analysis, point by point and routine by routine.
#include "record_analysis.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace kestrova {

// Builds the analysis of a run record, which must hold a point for each routine and size. For each
// routine it aggregates each point's wall times. It then fits growth of the recorded times,
// passing the median log errors of points with more than one batch, and fits counts when the
// record has them and the routine has a sort index. Careful runs also list overlapping pairs:
// every pair up to allPairsUpTo routines, and beyond that only the neighbours by median at each
// size.
RecordAnalysis analyseRecord(const RunRecord& r) {
    RecordAnalysis a;
    const std::size_t routines = r.routines.size();
    const std::vector<int>& sizes = r.sizes;
    const std::vector<double> n(sizes.begin(), sizes.end());
    a.stats.assign(routines, {});
    a.timeFits.assign(routines, {});
    a.countFits.assign(routines, {});
    for (std::size_t i = 0; i < routines; ++i) {
        std::vector<double> times, noise, counts;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const PointRecord& p = r.points[i][k];
            a.stats[i].push_back(aggregate(p.wall));
            times.push_back(r.recorded(static_cast<int>(i), static_cast<int>(k)));
            // A single batch has no spread to measure, so noise can hold fewer entries than times.
            if (p.wall.size() > 1) noise.push_back(medianLogError(p.wall));
            counts.push_back(static_cast<double>(p.count));
        }
        a.timeFits[i] = fitGrowth(n, times, noise);
        if (r.counts && r.routines[i].sortIndex >= 0) a.countFits[i] = fitGrowth(n, counts, {});
    }
    if (!r.careful) return a;
    // Closed ranges overlap when each starts no later than the other ends: [2,5] and [5,9] share
    // 5, so they count.
    const auto overlap = [&](std::size_t x, std::size_t y, std::size_t k) {
        const Aggregates &p = a.stats[x][k], &q = a.stats[y][k];
        return p.min <= q.max && q.min <= p.max;
    };
    if (routines <= allPairsUpTo) {
        for (std::size_t x = 0; x < routines; ++x) {
            for (std::size_t y = x + 1; y < routines; ++y) {
                RecordAnalysis::Overlap o{static_cast<int>(x), static_cast<int>(y), {}};
                for (std::size_t k = 0; k < sizes.size(); ++k) {
                    if (overlap(x, y, k)) o.sizes.push_back(sizes[k]);
                }
                if (!o.sizes.empty()) a.overlaps.push_back(o);
            }
        }
        return a;
    }
    // Neighbours by median at each size: at most routines - 1 pairs a size.
    a.neighboursOnly = true;
    std::unordered_map<std::uint64_t, std::size_t> pairAt;  // (first << 32 | second): its overlap
    std::vector<std::size_t> byMedian(routines);
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        std::iota(byMedian.begin(), byMedian.end(), std::size_t{0});
        // A stable sort keeps routines with equal medians in record order, so the neighbours found
        // are the same on every run.
        std::stable_sort(byMedian.begin(), byMedian.end(), [&](std::size_t x, std::size_t y) {
            return a.stats[x][k].median < a.stats[y][k].median;
        });
        for (std::size_t j = 0; j + 1 < routines; ++j) {
            const std::size_t x = std::min(byMedian[j], byMedian[j + 1]);
            const std::size_t y = std::max(byMedian[j], byMedian[j + 1]);
            if (!overlap(x, y, k)) continue;
            // Packs the pair with x in the high 32 bits and y in the low: x=3, y=7 gives 3<<32|7.
            const std::uint64_t key = static_cast<std::uint64_t>(x) << 32 | y;
            // The first size at which a pair overlaps creates its entry, and later sizes append to
            // it in the record's size order.
            const auto [at, added] = pairAt.emplace(key, a.overlaps.size());
            if (added) a.overlaps.push_back({static_cast<int>(x), static_cast<int>(y), {}});
            a.overlaps[at->second].sizes.push_back(sizes[k]);
        }
    }
    // Pairs were added in the order they were first met across sizes, so they are sorted to match
    // the all-pairs order.
    std::sort(a.overlaps.begin(), a.overlaps.end(),
              [](const RecordAnalysis::Overlap& p, const RecordAnalysis::Overlap& q) {
                  return p.first != q.first ? p.first < q.first : p.second < q.second;
              });
    return a;
}

}  // namespace kestrova
