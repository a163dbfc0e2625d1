// The figure of a run record: its words, one series per routine, and careful runs' bands.
#include "figure_data.h"

#include "run_words.h"

namespace kestrova {

FigureData figureData(const RunRecord& r, const RecordAnalysis& a, bool linear) {
    FigureData data;
    data.title = runTitle(r);
    data.subtitle = runSubtitle(r);
    data.logTime = !linear;
    data.logKeys = r.spacing == Spacing::geometric;
    const bool ranges = hasRanges(r);
    if (ranges) {
        data.bandLabel =
            std::string("min") + enDash + "max of " + std::to_string(r.batches) + " batches";
    }
    const std::vector<int>& sizes = r.sizes;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        FigureSeries s;
        s.name = r.routines[i].label;
        s.colour = routineColour(r, i);
        s.x.assign(sizes.begin(), sizes.end());
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            s.y.push_back(r.recorded(static_cast<int>(i), static_cast<int>(k)) / 1e9);
            if (ranges) {
                s.low.push_back(a.stats[i][k].min / 1e9);
                s.high.push_back(a.stats[i][k].max / 1e9);
            }
        }
        data.series.push_back(std::move(s));
    }
    return data;
}

}  // namespace kestrova
