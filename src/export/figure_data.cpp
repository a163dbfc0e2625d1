// The figure of a run record: its words, one series per routine in the routine's own look,
// careful runs' bands, the growth view and the cache marks.
#include "figure_data.h"

#include <algorithm>

#include "run_words.h"

namespace kestrova {

std::vector<KeyMark> cacheMarks(const RunRecord& r) {
    std::vector<KeyMark> marks;
    const bool merge = std::any_of(r.routines.begin(), r.routines.end(), [](const RecordRoutine& x) {
        return x.sortIndex >= 0 && builtinTable()[x.sortIndex].returnsNewArray;
    });
    for (const CacheInfo& cache : r.machine.caches) {
        if (cache.type == "Instruction" || cache.size <= 0) continue;
        const std::string name =
            "L" + std::to_string(cache.level) + (cache.type == "Data" ? "d" : "");
        marks.push_back({static_cast<double>(cache.size) / sizeof(double), name});
        // Merge sort holds the keys, the array it returns and its halves: three times the bytes.
        if (merge)
            marks.push_back({static_cast<double>(cache.size) / (3 * sizeof(double)),
                             name + " merge"});
    }
    return marks;
}

FigureData figureData(const RunRecord& r, const RecordAnalysis& a, const OutputRequest& request,
                      FigureStyle style) {
    FigureData data;
    data.style = style;
    data.title = runTitle(r);
    data.subtitle = runSubtitle(r);
    if (request.figureTitle) {
        if (*request.figureTitle == "none") {
            data.heading = FigureHeading::hidden;
        } else {
            data.title = *request.figureTitle;
            data.heading = FigureHeading::shown;
        }
    }
    data.logTime = !request.linear;
    data.logKeys = r.spacing == Spacing::geometric;
    data.per = request.per;
    if (request.cacheMarks) data.keyMarks = cacheMarks(r);
    const bool ranges = hasRanges(r);
    if (ranges) {
        data.bandLabel =
            std::string("min") + enDash + "max of " + std::to_string(r.batches) + " batches";
    } else {
        data.notes.push_back("Each point is a single batch of " + sortCount(r.inputs.iterations) +
                             ": one measurement, which a spell of other work can lift. --careful "
                             "measures several batches and draws their range.");
    }
    std::vector<RoutineId> ids;
    for (const RecordRoutine& routine : r.routines)
        ids.push_back({routine.sortIndex, routine.name});
    const std::vector<RoutineLook> looks = routineLooks(ids);
    const std::vector<int>& sizes = r.sizes;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        FigureSeries s;
        s.name = r.routines[i].label;
        s.colour = looks[i].colour;
        s.marker = looks[i].marker;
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
