#include "analysis.h"

using kestrova::routineCount;

void analyse(BatchReport& r) {
    const SortGraph& sg = *r.record;
    const std::vector<double> sizes(sg.keySizes.begin(), sg.keySizes.end());
    for (int i = 0; i < routineCount; ++i) {
        r.timeFits[i] = fitGrowth(sizes, timesOf(sg, i));
        if (r.method.counts) {
            std::vector<double> counts;
            for (const auto& m : *r.sizes)
                counts.push_back(static_cast<double>(m.counts[i]));
            r.countFits[i] = fitGrowth(sizes, counts);
        }
    }
    r.overlaps.clear();
    if (!r.method.careful) return;
    for (int a = 0; a < routineCount; ++a) {
        for (int b = a + 1; b < routineCount; ++b) {
            BatchReport::Overlap o{a, b, {}};
            for (const auto& m : *r.sizes) {
                if (m.minWall[a] <= m.maxWall[b] && m.minWall[b] <= m.maxWall[a])
                    o.sizes.push_back(m.size);
            }
            if (!o.sizes.empty()) r.overlaps.push_back(o);
        }
    }
}
