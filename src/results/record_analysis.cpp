// A run record's analysis, point by point and routine by routine.
#include "record_analysis.h"

#include <algorithm>

namespace kestrova {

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
            if (p.wall.size() > 1) noise.push_back(medianLogError(p.wall));
            counts.push_back(static_cast<double>(p.count));
        }
        a.timeFits[i] = fitGrowth(n, times, noise);
        if (r.counts && r.routines[i].sortIndex >= 0) a.countFits[i] = fitGrowth(n, counts, {});
    }
    for (std::size_t i = 0; i < routines; ++i) {
        double cpu = 0, wall = 0;
        for (const PointRecord& p : r.points[i]) {
            for (double v : p.cpu)
                cpu += v;
            for (double v : p.wall)
                wall += v;
        }
        a.cpuShare.push_back(wall > 0 ? cpu / wall : 1.0);
    }
    const double typical = a.cpuShare.empty() ? 1.0 : median(a.cpuShare);
    for (double share : a.cpuShare)
        a.waited.push_back(share < 0.5 && share < typical / 2);
    if (!r.careful) return a;
    for (std::size_t x = 0; x < routines; ++x) {
        for (std::size_t y = x + 1; y < routines; ++y) {
            RecordAnalysis::Overlap o{static_cast<int>(x), static_cast<int>(y), {}};
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                const Aggregates &p = a.stats[x][k], &q = a.stats[y][k];
                if (p.min <= q.max && q.min <= p.max) o.sizes.push_back(sizes[k]);
            }
            if (!o.sizes.empty()) a.overlaps.push_back(o);
        }
    }
    return a;
}

}  // namespace kestrova
