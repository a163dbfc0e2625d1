// The figure of a run record: its words, one series per routine in the routine's own look,
// careful runs' bands, the growth view and the cache marks.
#include "figure_data.h"

#include <algorithm>
#include <cmath>

#include "run_words.h"

namespace kestrova {

// Each cache's byte size becomes a key count at 8 bytes a key (sizeof double). For example, a
// 32768-byte level-1 "Data" cache gives 4096 keys labelled "L1d", and, when merge is set, 32768 /
// 24 ≈ 1365.3 keys labelled "L1d merge". Caches of type "Instruction" and non-positive sizes give
// no mark, and any type other than "Data" gets no "d".
std::vector<KeyMark> cacheMarks(const RunRecord& r) {
    std::vector<KeyMark> marks;
    // A negative sortIndex names no builtin, so it is checked before the table is indexed; one
    // routine whose builtin returns a new array is enough to add the merge marks.
    const bool merge =
        std::any_of(r.routines.begin(), r.routines.end(), [](const RecordRoutine& x) {
            return x.sortIndex >= 0 && builtinTable()[x.sortIndex].returnsNewArray;
        });
    for (const CacheInfo& cache : r.machine.caches) {
        if (cache.type == "Instruction" || cache.size <= 0) continue;
        const std::string name =
            "L" + std::to_string(cache.level) + (cache.type == "Data" ? "d" : "");
        marks.push_back({static_cast<double>(cache.size) / sizeof(double), name});
        // Merge sort holds the keys, the array it returns and its halves: three times the bytes.
        if (merge)
            marks.push_back(
                {static_cast<double>(cache.size) / (3 * sizeof(double)), name + " merge"});
    }
    return marks;
}

// Notes are appended to data.notes, never cleared here, so callers that run this again clear them
// first. With no series or no points, lo stays INFINITY and hi stays -INFINITY, so every mark is
// skipped and no cache note is written.
void explainFigure(FigureData& data, const std::vector<RecordRoutine>& routines) {
    // Only the marks the key axis shows; the axis spans the sizes the figure has.
    double lo = INFINITY, hi = -INFINITY;
    for (const FigureSeries& s : data.series) {
        for (double x : s.x) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    // A mark counts only when it falls inside [lo, hi]. mergeMarks is set when any of those marks
    // carries the " merge" label that cacheMarks gives.
    bool marks = false, mergeMarks = false;
    for (const KeyMark& mark : data.keyMarks) {
        if (mark.keys < lo || mark.keys > hi) continue;
        marks = true;
        mergeMarks = mergeMarks || mark.label.find(" merge") != std::string::npos;
    }
    // A paper figure is a column wide and its caption says the rest: the same words, brief.
    const bool brief = data.style == FigureStyle::paper;
    // The note ends with either the merge clause or a plain period, never both.
    if (marks) {
        std::string note = brief
                               ? "Dashed: keys that fill each data cache"
                               : "Dashed lines: the keys that fill each data cache, 8 bytes a key";
        if (mergeMarks) {
            note += brief ? "; \xE2\x80\x9Cmerge\xE2\x80\x9D: with merge sort's arrays, 3\xC3\x97 "
                            "the bytes."
                          : "; \xE2\x80\x9Cmerge\xE2\x80\x9D: where merge sort's keys, the array "
                            "it returns and its halves, three times the bytes, fill it.";
        } else {
            note += ".";
        }
        data.notes.push_back(note);
    }
    // Shell sort is recognised by its builtin's name, so a routine without a builtin index never
    // adds this note.
    const bool shell = std::any_of(routines.begin(), routines.end(), [](const RecordRoutine& r) {
        return r.sortIndex >= 0 && std::string(builtinTable()[r.sortIndex].name) == "shellSort";
    });
    if (shell) {
        data.notes.push_back(
            brief ? "Shell Sort: one insertion chain per gap, so close to insertion sort."
                  : "Shell Sort here orders one chain per gap (only the keys at multiples of 1093, "
                    "364, \xE2\x80\xA6 4), then runs a plain insertion sort: quadratic and close "
                    "to insertion sort, unlike the usual Shell sort.");
    }
}

std::string figureExplanation(const FigureData& data, const std::vector<RecordRoutine>& routines) {
    // The copy's notes are cleared so that the text holds only explainFigure's notes, not the
    // single-batch note that figureData adds. The notes are joined with single spaces.
    FigureData explained = data;
    explained.notes.clear();
    explainFigure(explained, routines);
    std::string text;
    for (const std::string& note : explained.notes)
        text += (text.empty() ? "" : " ") + note;
    return text;
}

void applyFigureTitle(FigureData& data, const OutputRequest& request) {
    // With no --figure-title, the title and heading stay as figureData set them; "none" hides the
    // heading but keeps the title.
    if (!request.figureTitle) return;
    if (*request.figureTitle == "none") {
        data.heading = FigureHeading::hidden;
    } else {
        data.title = *request.figureTitle;
        data.heading = FigureHeading::shown;
    }
}

FigureData figureData(const RunRecord& r, const RecordAnalysis& a, const OutputRequest& request,
                      FigureStyle style) {
    FigureData data;
    data.style = style;
    // The run's own title is set before applyFigureTitle, so that a requested title can replace
    // it.
    data.title = runTitle(r);
    data.subtitle = runSubtitle(r);
    applyFigureTitle(data, request);
    data.logTime = !request.linear;
    // The key axis is logarithmic only for geometric spacing; the time axis is logarithmic unless
    // --linear is given.
    data.logKeys = r.spacing == Spacing::geometric;
    data.per = request.per;
    if (request.cacheMarks) data.keyMarks = cacheMarks(r);
    // With ranges, each series gets min and max bands; without them, the figure gets a note that
    // each point is a single batch.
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
    // looks is indexed in step with r.routines, so each routine keeps the same look in every
    // figure.
    const std::vector<RoutineLook> looks = routineLooks(ids);
    const std::vector<int>& sizes = r.sizes;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        FigureSeries s;
        s.name = r.routines[i].label;
        s.colour = looks[i].colour;
        s.marker = looks[i].marker;
        // In print the curves may be seen in grey: each routine keeps its dash as well.
        if (style == FigureStyle::paper) s.dash = looks[i].dash;
        s.x.assign(sizes.begin(), sizes.end());
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            // Recorded nanoseconds are divided by 1e9 to give seconds.
            s.y.push_back(r.recorded(static_cast<int>(i), static_cast<int>(k)) / 1e9);
            if (ranges) {
                s.low.push_back(a.stats[i][k].min / 1e9);
                s.high.push_back(a.stats[i][k].max / 1e9);
            }
            // Disturbed flags are added only where the quality table covers the point, so the list
            // may be shorter than x.
            if (i < a.quality.size() && k < a.quality[i].size())
                s.disturbed.push_back(a.quality[i][k].disturbed);
        }
        data.series.push_back(std::move(s));
    }
    // Run last, because it reads the series' x values to decide which cache marks fall on the
    // axis.
    explainFigure(data, r.routines);
    return data;
}

void setRatio(FigureSeries& s, std::size_t k, const SizeVerdict& v) {
    const TimeRatio& t = v.ratio;
    // The series' y, low, high and toldApart must already hold at least k + 1 entries;
    // ratioFigureData sizes them first.
    s.y[k] = t.ratio;
    // An interval the batches could not reach ([0, inf)) is no band.
    s.low[k] = t.bounded() ? t.low : NAN;
    s.high[k] = t.bounded() ? t.high : NAN;
    s.toldApart[k] = v.verdict == Verdict::faster || v.verdict == Verdict::slower;
}

FigureData ratioFigureData(const RunRecord& r, const RecordAnalysis& a,
                           const OutputRequest& request, FigureStyle style) {
    FigureData data = figureData(r, a, request, style);
    const int reference = a.reference;
    // Without a reference, the plain time figure is returned unchanged.
    if (reference < 0) return data;
    const std::string& name = r.routines[reference].label;
    // An explicit --figure-title was already applied by figureData, so the title is only rebuilt
    // without one.
    if (!request.figureTitle) data.title = runTitle(r) + ", against " + name;
    data.subtitle = runSubtitle(r, true);
    data.per = GrowthDivisor::none;
    data.value = ValueKind::ratio;
    data.ratioTitle = "Time \xC3\xB7 " + name + "'s";
    data.referenceLabel = "same time as " + name;
    data.bandLabel = "95 % interval";
    // The single-batch note is dropped; explainFigure then adds back only the cache and Shell sort
    // notes.
    data.notes.clear();
    explainFigure(data, r.routines);
    std::vector<FigureSeries> series;
    for (std::size_t i = 0; i < data.series.size(); ++i) {
        // The reference's own series is left out, and each remaining series keeps its original
        // index i for the lookup in a.relative.
        if (static_cast<int>(i) == reference) continue;
        FigureSeries s = std::move(data.series[i]);
        const std::size_t sizes = s.x.size();
        // Every point starts as NaN and not told apart, so sizes past the end of a.relative[i]
        // stay blank.
        s.y.assign(sizes, NAN);
        s.low.assign(sizes, NAN);
        s.high.assign(sizes, NAN);
        s.toldApart.assign(sizes, false);
        for (std::size_t k = 0; k < sizes && k < a.relative[i].size(); ++k)
            setRatio(s, k, a.relative[i][k]);
        // A ratio is disturbed where either of its two times is.
        for (std::size_t k = 0; k < s.disturbed.size(); ++k)
            s.disturbed[k] = s.disturbed[k] || a.quality[reference][k].disturbed;
        series.push_back(std::move(s));
    }
    data.series = std::move(series);
    return data;
}

}  // namespace kestrova
