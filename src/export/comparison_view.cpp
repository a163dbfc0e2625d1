// Saved runs compared, as figures and as the comparison page: the record-side facts mapped onto
// the plain data the figure and report libraries draw.
#include "comparison_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "figure_data.h"
#include "kestrova_version.h"
#include "point_quality.h"
#include "record_analysis.h"
#include "report_data.h"
#include "run_words.h"

namespace kestrova {

namespace {

// Finds the position of `size` in the run's sizes by linear search, or -1 when the run did not
// sample it; with repeated sizes the first match wins.
int sizeAt(const RunRecord& r, int size) {
    const auto at = std::find(r.sizes.begin(), r.sizes.end(), size);
    return at == r.sizes.end() ? -1 : static_cast<int>(at - r.sizes.begin());
}

// The points of each run that other work disturbed, as that run's own outputs mark them: by its
// analysis (made once for the set), in which a routine that waits is slowed by itself, not by
// other work.
class Disturbed {
public:
    // Holds only a reference, so a Disturbed must not outlive the set it was made from.
    explicit Disturbed(const ComparisonSet& set) : set_(set) {}
    bool at(std::size_t run, std::size_t routine, std::size_t size) const {
        // Here run, routine and size are positions: the run's in set.runs, then the routine's and
        // the size's in that run's own order.
        return set_.analyses[run].quality[routine][size].disturbed;
    }
    // This form looks a routine up by name and a size by value, because a comparison's routines
    // and sizes need not line up with a run's positions; a routine or size the run lacks reads as
    // not disturbed.
    bool at(std::size_t run, const std::string& routine, int size) const {
        const RunRecord& r = set_.runs[run];
        const int i = r.routineIndex(routine), k = sizeAt(r, size);
        return i >= 0 && k >= 0 &&
               at(run, static_cast<std::size_t>(i), static_cast<std::size_t>(k));
    }

private:
    const ComparisonSet& set_;
};

// The same routine looks the same in every run: by its sort index, or a plug-in by its name.
RoutineId idOf(const ComparisonSet& set, const std::string& name) {
    // The sort index comes from the first run that has the routine; a name that no run has gets
    // -1.
    for (const RunRecord& r : set.runs) {
        const int i = r.routineIndex(name);
        if (i >= 0) return {r.routines[i].sortIndex, name};
    }
    return {-1, name};
}

// What the times were divided by, as the page says it; empty when nothing was.
std::string yardstickSentence(const ComparisonSet& set) {
    if (set.comparisons.empty()) return {};
    const std::string& y = set.comparisons.front().yardstick;
    for (const RunComparison& c : set.comparisons) {
        if (c.yardstick != y) return {};  // one pair lacks what the others had: say none
    }
    if (y == "none") return {};
    if (y == "calibration")
        return "Each time divided, round by round, by the calibration turn of the same round: "
               "the same quick sort of the same keys in every run, so that a machine faster or "
               "slower as a whole does not read as a change.";
    // Any other yardstick is a routine name; its label comes from the base run, and the raw name
    // is used when the base run lacks it.
    const int i = set.runs.front().routineIndex(y);
    const std::string name = i >= 0 ? set.runs.front().routines[i].label : y;
    return "Each time divided, round by round, by " + name +
           "'s in the same round, which both runs measured, so that a machine faster or slower "
           "as a whole does not read as a change.";
}

// "new against base", or "3 runs against base".
std::string comparisonTitle(const ComparisonSet& set) {
    // labels[1] is read only when there is a single comparison, where it names the one later run.
    return set.comparisons.size() == 1
               ? set.labels[1] + " against " + set.labels.front()
               : std::to_string(set.comparisons.size()) + " runs against " + set.labels.front();
}

// Both figures start here with the style, the base run's method words as subtitle and a log key
// axis when the base run's sizes are geometric; applyFigureTitle then applies the request.
FigureData baseFigure(const ComparisonSet& set, const OutputRequest& request, FigureStyle style) {
    FigureData data;
    data.style = style;
    const RunRecord& base = set.runs.front();
    data.subtitle = methodWords(base, true);
    data.logKeys = base.spacing == Spacing::geometric;
    applyFigureTitle(data, request);
    return data;
}

FigureData ratioFigure(const ComparisonSet& set, const Disturbed& disturbed,
                       const OutputRequest& request, FigureStyle style) {
    FigureData data = baseFigure(set, request, style);
    const std::string& base = set.labels.front();
    // The comparison's own title goes in only when the request gives none.
    if (!request.figureTitle) data.title = comparisonTitle(set);
    data.value = ValueKind::ratio;
    data.ratioTitle = "Time \xC3\xB7 " + base + "'s";
    data.referenceLabel = "same time as " + base;
    data.bandLabel = "95 % interval";
    // Run labels are listed only when several later runs each need their own dash; with one
    // comparison every series keeps run -1.
    if (set.comparisons.size() > 1) data.runs.assign(set.labels.begin() + 1, set.labels.end());
    // The notes follow only the first comparison's yardstick, whereas the page's sentence requires
    // every pair to agree.
    const std::string yardstick = set.comparisons.front().yardstick;
    if (yardstick == "calibration") {
        data.notes.push_back("Each time first divided by the calibration turn of its round.");
    } else if (yardstick != "none") {
        data.notes.push_back("Each time first divided by " + yardstick + "'s in its round.");
    } else {
        data.notes.push_back("No yardstick: a machine faster as a whole reads as a change.");
    }
    // The ids are collected in the same order as the series below, so looks[look] matches each
    // series as look counts them.
    std::vector<RoutineId> ids;
    for (const RunComparison& c : set.comparisons) {
        for (const RoutineComparison& rc : c.routines)
            ids.push_back(idOf(set, rc.routine));
    }
    const std::vector<RoutineLook> looks = routineLooks(ids);
    std::size_t look = 0;
    for (std::size_t n = 0; n < set.comparisons.size(); ++n) {
        const RunComparison& c = set.comparisons[n];
        for (const RoutineComparison& rc : c.routines) {
            FigureSeries s;
            s.name = rc.label;
            s.colour = looks[look].colour;
            s.marker = looks[look].marker;
            // run is the comparison's position among the later runs, or -1 when there is a single
            // comparison.
            s.run = set.comparisons.size() > 1 ? static_cast<int>(n) : -1;
            // One comparison on paper: each routine's own dash, as a run's figure has.
            if (style == FigureStyle::paper && s.run < 0) s.dash = looks[look].dash;
            ++look;
            const std::size_t sizes = rc.sizes.size();
            s.x.assign(rc.sizes.begin(), rc.sizes.end());
            // Every size starts as NaN with no interval and not told apart, so a size without a
            // verdict, where verdicts is shorter than sizes, stays empty.
            s.y.assign(sizes, NAN);
            s.low.assign(sizes, NAN);
            s.high.assign(sizes, NAN);
            s.toldApart.assign(sizes, false);
            for (std::size_t k = 0; k < sizes && k < rc.verdicts.size(); ++k) {
                setRatio(s, k, rc.verdicts[k]);
                // A point counts as disturbed if it was disturbed in the base run at index 0 or in
                // this comparison's later run, which sits at n + 1 in set.runs.
                s.disturbed.push_back(disturbed.at(0, rc.routine, rc.sizes[k]) ||
                                      disturbed.at(n + 1, rc.routine, rc.sizes[k]));
            }
            data.series.push_back(std::move(s));
        }
    }
    // explainFigure is given the base run's routines, so names are explained as the base run
    // records them.
    explainFigure(data, set.runs.front().routines);
    return data;
}

FigureData overlayFigure(const ComparisonSet& set, const Disturbed& disturbed,
                         const OutputRequest& request, FigureStyle style) {
    FigureData data = baseFigure(set, request, style);
    if (!request.figureTitle)
        data.title = "Sort times of " + std::to_string(set.runs.size()) + " runs";
    data.subtitle = methodWords(set.runs.front());
    data.logTime = !request.linear;
    data.per = request.per;
    // The first runs only: with more, two of a routine's curves would share a colour and a dash,
    // and their legend would crowd out the axes.
    const std::size_t drawn = std::min(set.runs.size(), std::size_t{overlayRunsDrawn});
    // Labels and runs share positions, so the first `drawn` labels name the drawn runs.
    data.runs.assign(set.labels.begin(), set.labels.begin() + static_cast<std::ptrdiff_t>(drawn));
    if (drawn < set.runs.size()) {
        // For example, with 6 runs and drawn at 4, the note reads: the first 4 of the 6 runs are
        // drawn, and 2 more are not.
        data.notes.push_back("The first " + std::to_string(drawn) + " of the " +
                             std::to_string(set.runs.size()) + " runs are drawn, and " +
                             std::to_string(set.runs.size() - drawn) +
                             " more are not: more dashes could not be told apart. The ratio "
                             "figure (without --overlay) shows each run against the first.");
    }
    // Unlike the ratio figure, each id takes the record's own sort index, one per routine of each
    // drawn run, in the order the series are made below.
    std::vector<RoutineId> ids;
    for (std::size_t n = 0; n < drawn; ++n) {
        const RunRecord& r = set.runs[n];
        for (const RecordRoutine& routine : r.routines)
            ids.push_back({routine.sortIndex, routine.name});
    }
    const std::vector<RoutineLook> looks = routineLooks(ids);
    std::size_t look = 0;
    for (std::size_t n = 0; n < drawn; ++n) {
        const RunRecord& r = set.runs[n];
        for (std::size_t i = 0; i < r.routines.size(); ++i, ++look) {
            FigureSeries s;
            s.name = r.routines[i].label;
            s.colour = looks[look].colour;
            s.marker = looks[look].marker;
            s.run = static_cast<int>(n);
            s.x.assign(r.sizes.begin(), r.sizes.end());
            for (std::size_t k = 0; k < r.sizes.size(); ++k) {
                s.y.push_back(r.recorded(static_cast<int>(i), static_cast<int>(k)) / 1e9);
                // Positions here are the run's own, so the index form of the lookup is used and no
                // search by name is needed.
                s.disturbed.push_back(disturbed.at(n, i, k));
            }
            data.series.push_back(std::move(s));
        }
    }
    // explainFigure sees the routines of every drawn run, not only the base run's, because the
    // curves come from all of them.
    std::vector<RecordRoutine> shown;
    for (std::size_t n = 0; n < drawn; ++n)
        shown.insert(shown.end(), set.runs[n].routines.begin(), set.runs[n].routines.end());
    explainFigure(data, shown);
    return data;
}

// alike and untested both become cannotTell, as does any value the switch does not list: only a
// tested faster or slower counts as a change.
Change changeOf(Verdict v) {
    switch (v) {
        case Verdict::faster:
            return Change::faster;
        case Verdict::slower:
            return Change::slower;
        case Verdict::alike:
        case Verdict::untested:
            break;
    }
    return Change::cannotTell;
}

ComparisonRun pageRun(const RunRecord& r, const std::string& label) {
    ComparisonRun run;
    run.label = label;
    run.host = r.machine.hostName;
    run.processor = r.machine.cpuModel;
    run.date = r.machine.date;
    run.governor = governorList(r.machine);
    run.version = r.version;
    run.command = r.command;
    // A run that is not careful counts as one batch, whatever its batches field holds.
    run.batches = r.careful ? r.batches : 1;
    run.turns = r.turns();
    run.reruns = r.reruns;
    return run;
}

}  // namespace

FigureData comparisonFigure(const ComparisonSet& set, const OutputRequest& request,
                            FigureStyle style) {
    // The disturbance lookup is made once and passed to whichever view the request picks.
    const Disturbed disturbed(set);
    return request.overlay ? overlayFigure(set, disturbed, request, style)
                           : ratioFigure(set, disturbed, request, style);
}

ComparisonPage comparisonPage(const ComparisonSet& set, const OutputRequest& request) {
    ComparisonPage page;
    const Disturbed disturbed(set);
    const std::string& base = set.labels.front();
    page.title = comparisonTitle(set);
    page.subtitle = methodWords(set.runs.front(), true);
    for (std::size_t n = 0; n < set.runs.size(); ++n)
        page.runs.push_back(pageRun(set.runs[n], set.labels[n]));

    // Every routine any comparison has, in the order first met; the name keys it.
    std::vector<std::string> names;
    for (const RunComparison& c : set.comparisons) {
        for (const RoutineComparison& rc : c.routines) {
            if (std::find(names.begin(), names.end(), rc.routine) != names.end()) continue;
            names.push_back(rc.routine);
            page.routines.push_back(rc.label);
        }
    }
    // There is one table per later run, and table.run is that run's position in set.runs, so the
    // first later run is 1.
    for (std::size_t n = 0; n < set.comparisons.size(); ++n) {
        const RunComparison& c = set.comparisons[n];
        ComparisonTable table;
        table.run = static_cast<int>(n + 1);
        // Keying the map by size gives each table its rows in ascending size and merges the sizes
        // of all routines: a size that only some routines have still gets one row.
        std::map<int, ComparisonRow> rows;
        for (const RoutineComparison& rc : c.routines) {
            for (int size : rc.sizes)
                rows[size].size = size;
        }
        for (auto& [size, row] : rows) {
            // Every row has a cell for each routine on the page, and each cell starts as
            // notMeasured, so a routine or size this pair lacks shows that instead of a verdict.
            row.cells.assign(names.size(), ComparisonCell{});
            for (ComparisonCell& cell : row.cells)
                cell.change = Change::notMeasured;
        }
        for (const RoutineComparison& rc : c.routines) {
            const std::size_t at =
                std::find(names.begin(), names.end(), rc.routine) - names.begin();
            for (std::size_t k = 0; k < rc.sizes.size() && k < rc.verdicts.size(); ++k) {
                const SizeVerdict& v = rc.verdicts[k];
                ComparisonCell& cell = rows[rc.sizes[k]].cells[at];
                cell.ratio = v.ratio.ratio;
                const bool bounded = v.ratio.bounded();
                // The interval ends are kept only when the ratio is bounded; otherwise they are
                // NaN, and the cell holds no interval.
                cell.low = bounded ? v.ratio.low : NAN;
                cell.high = bounded ? v.ratio.high : NAN;
                cell.change = changeOf(v.verdict);
                // A cell is marked when either run was disturbed at that point, and also when the
                // verdict's onProcessor is set.
                cell.disturbed = disturbed.at(0, rc.routine, rc.sizes[k]) ||
                                 disturbed.at(n + 1, rc.routine, rc.sizes[k]) || v.onProcessor;
            }
        }
        // Rows leave the map in ascending size order.
        for (auto& [size, row] : rows)
            table.rows.push_back(std::move(row));
        page.tables.push_back(std::move(table));
        // Each left-out line becomes a warning that names the pair, for example "Left out of new
        // against base: " followed by the line.
        for (const std::string& line : c.leftOut)
            page.warnings.push_back("Left out of " + c.nextLabel + " against " + c.baseLabel +
                                    ": " + line + ".");
        // The no-verdict reason is capitalised and given a full stop; when several pairs give the
        // same reason, the warning appears once.
        if (!c.noVerdict.empty()) {
            std::string sentence = c.noVerdict;
            sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
            if (std::find(page.warnings.begin(), page.warnings.end(), sentence + ".") ==
                page.warnings.end())
                page.warnings.push_back(sentence + ".");
        }
    }

    // The page's figures are always built in screen style, because comparisonPage takes no style.
    const FigureData ratio = ratioFigure(set, disturbed, request, FigureStyle::screen);
    page.figureRatio = pageFigure(ratio);
    // With one comparison the caption names the later run; with several it says "each run".
    page.ratioCaption = "Each routine's time in " +
                        (set.comparisons.size() == 1 ? set.labels[1] : std::string("each run")) +
                        " divided by its time in " + base +
                        " at each size, with its 95 % interval; a filled mark is a change the "
                        "test tells from noise";
    const FigureData times = overlayFigure(set, disturbed, request, FigureStyle::screen);
    page.figureTimes = pageFigure(times);
    page.timesCaption =
        "Each run's time per sort against keys as measured, one curve per routine and a dash "
        "per run";
    // What the figures' names mean: which Shell sort this is.
    const std::string ratioNote = figureExplanation(ratio, set.runs.front().routines);
    if (!ratioNote.empty()) page.ratioCaption += ". " + ratioNote;
    const std::string timesNote = figureExplanation(times, set.runs.front().routines);
    if (!timesNote.empty()) page.timesCaption += ". " + timesNote;
    page.yardstick = yardstickSentence(set);
    page.testNote = changeTestNote();
    // KESTROVA_VERSION is joined to the neighbouring string literals at compile time.
    page.generator = "Written by kestrova-batch " KESTROVA_VERSION ".";
    return page;
}

}  // namespace kestrova
