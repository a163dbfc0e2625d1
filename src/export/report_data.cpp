// The report of a run record: its figures, tables, verdicts and method, as the report page
// library lays them out.
#include "report_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "figure_data.h"
#include "kestrova_version.h"
#include "layout.h"
#include "run_words.h"
#include "statistics.h"
#include "svg_writer.h"
#include "units.h"

namespace kestrova {

namespace {

// The report's figure: as wide as the page's column, so that its text reads at the page's size.
constexpr int reportFigureWidth = 1000, reportFigureHeight = 625;

// The verdict with n^2 written as a square.
std::string prettyVerdict(std::string text) {
    // Each pass searches from the start and replaces the first "n^2" found. The replacement
    // contains no "n^2", so the loop ends once every one is gone; a text without one returns
    // unchanged after a single find.
    for (std::size_t at; (at = text.find("n^2")) != std::string::npos;)
        text.replace(at, 3, "n\xC2\xB2");
    return text;
}

// Builds one sentence in a fixed 320-byte buffer, which snprintf cuts short rather than overrun.
// An invalid fit gives only its verdict and, in parentheses, the number of points it had. A valid
// fit adds the exponent to three places. For example, subject "Quick" with 1 point reads "Quick:
// <verdict> (1)."
std::string verdict(const std::string& subject, const GrowthFit& f) {
    char text[320];
    if (!f.valid) {
        std::snprintf(text, sizeof text, "%s: %s (%d).", subject.c_str(),
                      prettyVerdict(f.verdict).c_str(), f.points);
        return text;
    }
    // Two points fix the line exactly: there is no error to give.
    char error[32] = "";
    // `error` stays empty at two or fewer points, so the sentence ends straight after the
    // exponent. With five points it adds the error sign and the error to three places.
    if (f.points > 2) std::snprintf(error, sizeof error, " \xC2\xB1 %.3f", f.exponentError);
    std::snprintf(text, sizeof text, "%s: %s; exponent %.3f%s.", subject.c_str(),
                  prettyVerdict(f.verdict).c_str(), f.exponent, error);
    return text;
}

// Whole mebibytes print in MiB and anything else in KiB, with integer division dropping the
// remainder. For example, 8388608 gives "8 MiB", 49152 gives "48 KiB", and 1536 gives "1 KiB".
std::string bytesWords(long long bytes) {
    char text[32];
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) {
        std::snprintf(text, sizeof text, "%lld MiB", bytes / (1024 * 1024));
    } else {
        std::snprintf(text, sizeof text, "%lld KiB", bytes / 1024);
    }
    return text;
}

// How the run told time lost to other work from a routine's own, and per routine what happened
// to its batches where anything did.
std::string lostTimeWords(const RunRecord& r, const RecordAnalysis& a) {
    // Without kernel accounts, the text gives only the clock-based rule and no per-routine tally.
    if (!a.fromKernel) {
        return "judged by the clocks alone (wall time beyond CPU time): the run kept no kernel "
               "accounts of its turns, so a routine that sleeps cannot be told from one that "
               "lost the processor";
    }
    std::string text =
        "judged from the kernel's accounts of the measuring thread around every turn: time "
        "waiting for a processor, switches it made of its own accord, other threads' CPU time";
    // Walks the routines and the causes in step and stops at the shorter list, so the two are
    // never read past their ends.
    for (std::size_t i = 0; i < r.routines.size() && i < a.causes.size(); ++i) {
        const RecordAnalysis::Causes& c = a.causes[i];
        // A routine that lost no batch to any of the three causes is left out. A run where no
        // routine lost one gets only the opening sentence.
        if (c.preempted == 0 && c.otherThreads == 0 && c.slept == 0) continue;
        text += "; " + r.routines[i].label + ": of " + std::to_string(c.batches) + " batches " +
                std::to_string(c.preempted) + " waited for a processor, " +
                std::to_string(c.otherThreads) + " shared it with threads left running, " +
                std::to_string(c.slept) + " slept of its own accord";
    }
    return text;
}

// Builds the Method section's label-value pairs in the order the page shows them: how the batches
// ran, then keys, sizes, time, machine, any warnings and the program. Only careful runs get the
// lost-time and allocator facts.
std::vector<ReportFact> methodFacts(const RunRecord& r, const RecordAnalysis& a) {
    std::vector<ReportFact> facts;
    const std::string sorts = sortCount(r.inputs.iterations);
    if (r.careful) {
        facts.push_back(
            {"Method",
             "careful: " + std::to_string(r.batches) + " of " + std::to_string(r.batchesAsked) +
                 " rounds, each one batch of " + sorts +
                 " per routine and size in an order shuffled by the seed, after a warm-up; every "
                 "sort of random keys has keys of its own; the median batch is recorded, with "
                 "the fastest and the slowest beside it; " +
                 std::to_string(r.reruns) +
                 " turns run again because other work interrupted them"});
        facts.push_back({"Lost time", lostTimeWords(r, a)});
        facts.push_back({"Allocator", r.mallocKeepsFreedMemory
                                          ? "keeps freed memory, so no turn pays for page "
                                            "faults left by an earlier one"
                                          : "default settings"});
    } else {
        facts.push_back({"Method", "the control window's: one batch of " + sorts +
                                       " of identical copies per routine and size"});
    }
    std::string keys = keyWords(r);
    // A run with no recorded seed reports seed 0.
    const unsigned seed = r.inputs.seed.value_or(0);
    // A keys file names its own keys, so the seed clause is added only for generated keys. An
    // order that takes no seed says so instead of giving one.
    if (r.keysFile.empty()) {
        keys += orderUsesSeed(r.inputs.order) ? ", seed " + std::to_string(seed) + " (--seed " +
                                                    std::to_string(seed) + " repeats them)"
                                              : " (no seed needed)";
    }
    facts.push_back({"Keys", keys});
    facts.push_back(
        {"Sizes", std::to_string(r.sizes.size()) + ", " + keyRange(r.sizes) +
                      (r.spacing == Spacing::geometric ? ", at equal ratios" : ", evenly spaced")});
    facts.push_back({"Time", "wall time (steady clock) of each batch, divided by its sorts"});
    const MachineInfo& m = r.machine;
    if (!m.date.empty()) facts.push_back({"Date", m.date});
    std::string processor = m.cpuModel.empty() ? "unknown model" : m.cpuModel;
    // The processor count and the frequency appear only when positive, so unreported zeros are
    // left out.
    if (m.cpus > 0) processor += ", " + std::to_string(m.cpus) + " processors";
    if (m.mhz > 0) processor += " at " + formatCount(m.mhz) + " MHz";
    facts.push_back({"Processor", processor});
    if (!m.caches.empty()) {
        std::string caches;
        // Each cache reads as "L", its level, its type and its size, joined by commas. For
        // example, level 2 with size 1048576 ends "1 MiB".
        for (const CacheInfo& c : m.caches) {
            caches += (caches.empty() ? "" : ", ") + std::string("L") + std::to_string(c.level) +
                      " " + c.type + " " + bytesWords(c.size);
        }
        facts.push_back({"Caches", caches});
    }
    char load[64];
    // The three recorded load averages, each to two places.
    std::snprintf(load, sizeof load, "%.2f, %.2f, %.2f", m.load[0], m.load[1], m.load[2]);
    facts.push_back({"Load average", load});
    const std::string scaling = governorList(m);
    facts.push_back({"Frequency governor", scaling.empty() ? "not reported" : scaling});
    // The machine's state is a warning only where the run's own evidence shows other work or a
    // change of speed; a clean run is not doubted for its governor or its load.
    if (a.disturbed > 0 || a.twoSpeedPoints > 0) {
        // Keeps only the text after the first colon and the space that follows it in each warning.
        for (const std::string& warning : noiseWarnings(m))
            facts.push_back({"Warning", warning.substr(warning.find(':') + 2)});
    }
    // Built from compile-time macros by literal concatenation, so this line names the build that
    // writes the report. The citation instead names the version recorded in the run.
    facts.push_back(
        {"Program", "kestrova-batch " KESTROVA_VERSION " (" KESTROVA_BUILD_TYPE " build)"});
    return facts;
}

// What each routine does: the five in the report's words, a plug-in as its author's.
std::vector<ReportFact> routineNotes(const RunRecord& r) {
    // Built-in notes are indexed by sortIndex. One note is pushed per routine, in the record's
    // routine order.
    const std::vector<ReportFact> builtIn = builtInRoutineNotes();
    std::vector<ReportFact> notes;
    for (const RecordRoutine& routine : r.routines) {
        // Only a sortIndex inside the built-in list picks a built-in note. A negative or too-large
        // index gets the plug-in text under the routine's own label.
        if (routine.sortIndex >= 0 && routine.sortIndex < static_cast<int>(builtIn.size())) {
            notes.push_back(builtIn[routine.sortIndex]);
        } else {
            notes.push_back({routine.label,
                             "A routine of its own author's, loaded from a shared library "
                             "(--routine) and timed exactly as the five: the same keys, clock, "
                             "repetitions and batches."});
        }
    }
    return notes;
}

// How much other work the run shared the processor with, in the summary's terms.
std::string loadWords(const RunRecord& r, const RecordAnalysis& a) {
    char line[256];
    // With no points the result is empty, and the citation's load is left empty too.
    if (a.points <= 0) return "";
    // lostShare is a fraction, so it is scaled to a percent: 0.034 reads "3.4 %".
    std::snprintf(line, sizeof line,
                  "other work disturbed %d of %d points (%.1f %% of the measured time)",
                  a.disturbed, a.points, 100 * a.lostShare);
    std::string text = line;
    if (r.careful) {
        text += "; " + std::to_string(r.reruns) + (r.reruns == 1 ? " turn" : " turns") +
                " run again after other work interrupted them";
    }
    return text;
}

// Every text field gets a placeholder when the record lacks it, except the date, the command and
// the load, which may stay empty.
ReportCitation citation(const RunRecord& r, const RecordAnalysis& a, const std::string& command) {
    ReportCitation c;
    c.title = runTitle(r);
    c.program = "kestrova-batch";
    c.version = r.version.empty() ? "(version not recorded)" : r.version;
    c.compiler = r.compiler.empty() ? "not recorded" : r.compiler;
    // The build type is appended to the compiler only when recorded, as ", <type> build".
    if (!r.buildType.empty()) c.compiler += ", " + r.buildType + " build";
    c.os = r.machine.os.empty() ? "not recorded" : r.machine.os;
    c.kernel = r.machine.kernel.empty() ? "not recorded" : r.machine.kernel;
    c.processor = r.machine.cpuModel.empty() ? "not recorded" : r.machine.cpuModel;
    c.date = r.machine.date;
    c.command = command;
    c.load = loadWords(r, a);
    for (const RecordRoutine& routine : r.routines) {
        // A negative sortIndex marks a plug-in. Each plug-in is cited with its name, path and
        // hash.
        if (routine.sortIndex < 0) {
            c.plugins.push_back({routine.name,
                                 routine.path.empty() ? "path not recorded" : routine.path,
                                 routine.sha256.empty() ? "not recorded" : routine.sha256});
        }
    }
    return c;
}

// "Which is faster": at each size, each routine beside the next in the order of their times,
// where the run tested that pair.
std::vector<ReportDifference> differences(const RunRecord& r, const RecordAnalysis& a) {
    // Lookups below use the smaller index first, so only a pair stored with first < second is ever
    // found.
    std::map<std::pair<int, int>, const RecordAnalysis::Pair*> tested;
    for (const RecordAnalysis::Pair& pair : a.pairs)
        tested[{pair.first, pair.second}] = &pair;
    std::vector<ReportDifference> all;
    // With no tested pairs the result is empty. reportPage then shows the overlap lines instead.
    if (tested.empty()) return all;
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        // Routine indices sorted by median time at size k. stable_sort keeps routines with equal
        // medians in index order.
        std::vector<int> order(r.routines.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](int x, int y) { return a.stats[x][k].median < a.stats[y][k].median; });
        // Only neighbours in that order are paired, so n routines give at most n-1 differences per
        // size. For example, medians A=5, B=3, C=4 give the order B, C, A and the pairs (B,C) and
        // (C,A).
        for (std::size_t j = 0; j + 1 < order.size(); ++j) {
            const int x = order[j], y = order[j + 1];
            const auto found = tested.find({std::min(x, y), std::max(x, y)});
            // Skipped when the pair was not tested, or when its verdict list has no entry for this
            // size.
            if (found == tested.end() || k >= found->second->sizes.size()) continue;
            const RecordAnalysis::Pair& pair = *found->second;
            const SizeVerdict& v = pair.sizes[k];  // pair.second's time over pair.first's
            if (v.verdict == Verdict::untested) continue;
            ReportDifference d;
            d.size = r.sizes[k];
            d.first = x;
            d.second = y;
            // When x is pair.second, the stored ratio already reads x's time over y's. Otherwise
            // it is inverted and its bounds swapped. For example, 2 with [1.8, 2.2] becomes 0.5
            // with [1/2.2, 1/1.8], about [0.455, 0.556].
            const bool direct = x == pair.second;
            const bool bounded = v.ratio.bounded();
            d.ratio = direct ? v.ratio.ratio : 1 / v.ratio.ratio;
            // An unbounded ratio leaves low and high at their defaults.
            if (bounded) {
                d.low = direct ? v.ratio.low : 1 / v.ratio.high;
                d.high = direct ? v.ratio.high : 1 / v.ratio.low;
            }
            d.onProcessor = v.onProcessor;
            // Any verdict other than alike, faster or untested counts as pair.first taking less.
            const bool secondFaster = v.verdict == Verdict::faster;  // pair.second takes less
            if (v.verdict == Verdict::alike) {
                d.faster = Faster::neither;
            } else {
                // The outcome is first exactly when x is the faster routine. If direct and
                // pair.second is faster, x is faster, so first. If not direct and pair.first is
                // faster, x again, so first. Either mixed case gives second.
                d.faster = secondFaster == direct ? Faster::first : Faster::second;
            }
            all.push_back(d);
        }
    }
    return all;
}

// Where two routines' min-max ranges overlap: what a run too short for the test can say.
std::vector<std::string> overlapLines(const RunRecord& r, const RecordAnalysis& a) {
    std::vector<std::string> lines;
    // One batch per point has no ranges, so the list holds only this explanation.
    if (!r.careful) {
        lines.push_back(
            "This run measured one batch per point, so it has no ranges to compare. --careful "
            "measures several and names the sizes where two routines' ranges overlap.");
        return lines;
    }
    if (a.neighboursOnly) {
        // Every pair of thousands of routines would make a list of millions.
        lines.push_back("Of these " + std::to_string(r.routines.size()) +
                        " routines, only those next to each other in the order of their medians "
                        "at a size are compared.");
    }
    // An empty overlap list gives a single line saying so. Otherwise there is one line per
    // overlapping pair, listing its sizes.
    if (a.overlaps.empty())
        lines.push_back(std::string("No two routines' min") + enDash +
                        "max ranges overlap at any size.");
    for (const RecordAnalysis::Overlap& overlap : a.overlaps) {
        lines.push_back(r.routines[overlap.first].label + " and " +
                        r.routines[overlap.second].label + " at " + countList(overlap.sizes) +
                        " keys.");
    }
    return lines;
}

}  // namespace

// `data` is taken by value, so clearing its heading and notes leaves the caller's figure intact.
// reportPage relies on this to draw three views from one FigureData.
std::string pageFigure(FigureData data) {
    // The page's heading carries the title and the method already, and the caption the notes.
    data.style = FigureStyle::screen;
    data.heading = FigureHeading::hidden;
    data.title.clear();
    data.subtitle.clear();
    data.notes.clear();
    // Laid out at the report's fixed 1000 by 625 size.
    const FigureLayout layout = layoutFigure(data, reportFigureWidth, reportFigureHeight);
    return svgDocument(layout, "", false);
}

// Builds the whole page: three figures from one FigureData, the table of times, the verdicts, the
// comparisons or overlaps, the resolution, an optional ratio figure, and the method.
ReportPage reportPage(const RunView& run) {
    const RunRecord& r = run.record;
    const RecordAnalysis& a = run.analysis;
    ReportPage page;
    page.title = runTitle(r);
    page.subtitle = runSubtitle(r);
    // The first figure ignores --linear and --per, so it is always the plain log-time view. The
    // request's own linear flag only decides which view shows first.
    OutputRequest drawing = run.request;
    drawing.linear = false;
    drawing.per = GrowthDivisor::none;
    FigureData figure = figureData(r, a, drawing, FigureStyle::screen);
    page.figureLog = pageFigure(figure);
    // The same data with logTime off gives the linear view.
    figure.logTime = false;
    page.figureLinear = pageFigure(figure);
    // The growth view: what --per asked for, or n log n, where the faster routines lie flat.
    figure.logTime = true;
    // Log time is turned back on for the growth view, with the requested divisor or n log n.
    figure.per = run.request.per != GrowthDivisor::none ? run.request.per : GrowthDivisor::nLogN;
    page.figureGrowth = pageFigure(figure);
    // Any divisor other than n or n log n is labelled as n squared.
    page.growthDivisor = figure.per == GrowthDivisor::n       ? "n"
                         : figure.per == GrowthDivisor::nLogN ? "n log n"
                                                              : "n\xC2\xB2";
    page.linearFirst = run.request.linear;
    page.figureCaption = runTitle(r) + " against the keys sorted, one curve per routine";
    // Single batch means the run was not careful or measured only one batch.
    page.singleBatch = !hasRanges(r);
    page.figureNote = figureExplanation(figure, r.routines);
    page.routineNotes = routineNotes(r);
    page.citation = citation(r, a, run.repeatCommand);
    for (const RecordRoutine& routine : r.routines)
        page.routines.push_back(routine.label);

    const bool ranges = hasRanges(r);
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        ReportRow row;
        row.size = r.sizes[k];
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            ReportTime t;
            // Stored times are scaled down by 1e9 for the table, so 2,500,000 becomes 0.0025.
            t.median = a.stats[i][k].median / 1e9;
            if (ranges) {
                t.low = a.stats[i][k].min / 1e9;
                t.high = a.stats[i][k].max / 1e9;
                t.hasRange = true;
            }
            // Marked fastest only when the fastest list has an entry for this size and it names
            // this routine.
            t.fastest = k < a.fastest.size() && a.fastest[k] == static_cast<int>(i);
            t.disturbed = a.quality[i][k].disturbed;
            row.times.push_back(t);
            // Operation counts join the row only when the run recorded them.
            if (r.counts) row.counts.push_back(static_cast<double>(r.points[i][k].count));
        }
        page.rows.push_back(std::move(row));
    }
    const std::string sorts = sortCount(r.inputs.iterations);
    page.timesNote = ranges ? "Each cell: the median of " + std::to_string(r.batches) +
                                  " batches of " + sorts +
                                  ", and under it the fastest and the slowest batch."
                            : "Each cell: one batch of " + sorts + ", divided by their number.";
    page.countsNote =
        "Each routine's operation tally for one sort, from its counting twin run untimed on the "
        "same keys. The insertion and Shell sort counting variants search forward from the start "
        "of the sorted part, so their tallies grow as n\xC2\xB2 even on ordered keys, where the "
        "timed routines are linear.";

    page.careful = r.careful;
    for (std::size_t i = 0; i < r.routines.size(); ++i) {
        std::string sentence = verdict(r.routines[i].label, a.timeFits[i]);
        // Tells the reader which time the verdict rests on, since the table beside it shows wall
        // times.
        if (a.fitFromCpu[i]) {
            // The table beside it shows wall times: say which time the verdict rests on.
            sentence +=
                " From on-processor time, not the wall times in the table: other work "
                "disturbed " +
                std::to_string(a.disturbedPoints[i]) + " of its " + std::to_string(r.sizes.size()) +
                " points.";
        }
        page.verdicts.push_back(sentence);
    }
    if (r.counts) {
        for (std::size_t i = 0; i < r.routines.size(); ++i) {
            // Count verdicts are given for built-in routines only; plug-ins are skipped.
            if (r.routines[i].sortIndex < 0) continue;
            page.verdicts.push_back(
                verdict(r.routines[i].label + "'s operation count", a.countFits[i]));
        }
    }
    page.differences = differences(r, a);
    // The note appears only when there are differences. Its extra sentence is added for three or
    // more routines, since two routines form a single pair.
    if (!page.differences.empty()) {
        page.differencesNote =
            whichIsFasterNote(r.batches, static_cast<int>(r.sizes.size())) +
            (r.routines.size() > 2 ? " At each size, each routine is set beside the next in the "
                                     "order of their times."
                                   : "");
    }
    // The loop runs only when there is more than one batch, so a single-batch run leaves
    // resolution and its note empty. A routine with no percents gets NaN.
    for (std::size_t i = 0; i < r.routines.size() && r.batches > 1; ++i) {
        const std::vector<double> percents = resolutionPercents(a, static_cast<int>(i));
        page.resolution.push_back(percents.empty() ? NAN : median(percents));
    }
    if (!page.resolution.empty()) {
        page.resolutionNote =
            "The least difference of times each routine's batches tell apart (95 %), at its "
            "median size: from the spread of the batches at each size.";
    }
    // A reference routine adds a figure of every routine's time divided by its own.
    if (a.reference >= 0) {
        const std::string& name = r.routines[a.reference].label;
        page.figureRatio = pageFigure(ratioFigureData(r, a, run.request, FigureStyle::screen));
        page.ratioButton = "Against " + name;
        page.ratioCaption = "Each routine's time divided by " + name +
                            "'s at the same size, with its 95 % interval; a filled mark: the "
                            "test tells the two apart";
    }
    // With a test, "Which is faster" says what the ranges' overlaps only hint at.
    if (page.differences.empty()) page.overlaps = overlapLines(r, a);
    page.method = methodFacts(r, a);
    page.command = run.repeatCommand;
    page.readingNotes = readingNotes(r.careful, r.batches);
    page.generator = "Written by kestrova-batch " KESTROVA_VERSION ".";
    return page;
}

}  // namespace kestrova
