// A run as one self-contained HTML page: the figure with a log/linear/growth/ratio toggle that
// needs no script, which routine is faster at each size, the times table, the verdicts and the
// words to read them, how it was measured, what each routine does, how to read the numbers and
// how to cite the run. And a comparison of runs as a page of its own. No request leaves either
// page: no links to styles, scripts, fonts or images.
#pragma once

#include <cmath>
#include <string>
#include <vector>

namespace kestrova {

// A routine's time at one size, seconds per sort. low and high: the fastest and slowest batch,
// not finite when there were no batches to compare.
struct ReportTime {
    double median = 0;
    double low = 0, high = 0;
    bool hasRange = false;
    // The program's test finds this routine faster than every other at this size: its time is
    // bold, and the table's note says what bold means. No cell flagged: none is bold.
    bool fastest = false;
    // Other work on the machine interrupted most of this point's batches: the cell is marked
    // with a dagger, and a note above the table says what the dagger means.
    bool disturbed = false;
};

// Which of two routines the program's test finds faster at one size.
enum class Faster { first, second, neither };

// Two routines compared at one size, for "Which is faster".
struct ReportDifference {
    double size = 0;                  // keys
    int first = 0, second = 0;        // the routines, by their place in ReportPage::routines
    Faster faster = Faster::neither;  // the test's verdict, after Holm's correction over sizes
    // The first's time over the second's: the Hodges-Lehmann estimate and its 95 % interval.
    // Not finite: the sentence goes without numbers.
    double ratio = NAN, low = NAN, high = NAN;
    // Tested on on-processor times: other work disturbed the wall times at this size.
    bool onProcessor = false;
};

struct ReportRow {
    double size = 0;                // keys
    std::vector<ReportTime> times;  // per routine, in the order of ReportPage::routines
    std::vector<double> counts;     // per routine, negative where not counted; empty: none
};

// One line of the method: "Seed" and "42".
struct ReportFact {
    std::string label, text;
};

// What a reader needs to cite the run: the program, the machine, the command, the code of any
// plug-in, and how much other work disturbed the run.
struct ReportCitation {
    std::string program, version;  // "kestrova-batch", "0.3.0 (commit 2eac4b3)"
    std::string compiler;          // "GCC 12.2.0, release build"
    std::string os, kernel;        // "Debian GNU/Linux 12 (bookworm)", "Linux 6.1.0-18-amd64"
    std::string processor;         // "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"
    std::string date;              // when the run was made: "2025-01-31 12:00"
    std::string command;           // empty: ReportPage::command
    // "other work disturbed 2 of 50 points (3 % of the measured time); 4 turns run again"
    std::string load{};
    // Each plug-in: its name, its library's path as given and the file's SHA-256.
    struct Plugin {
        std::string name, path, sha256;
    };
    std::vector<Plugin> plugins{};
    std::string title{};  // what was measured, for the BibTeX title: "Time per sort of random keys"
};

struct ReportPage {
    std::string title, subtitle;
    // The figure with a log and a linear time axis, and in the growth view, as <svg> elements
    // (each without an accessible name of its own: the page names it by its caption); no growth
    // figure, no third button. `linearFirst` shows the linear one when the page opens.
    std::string figureLog, figureLinear, figureGrowth;
    bool linearFirst = false;
    // What the figures show, the caption under each, which adds its axis: "Time per sort of
    // random keys against keys, one curve per routine". Empty: the title.
    std::string figureCaption;
    // What the growth view divides by, for its button and caption: "n log n".
    std::string growthDivisor = "n log n";
    // Each point is one batch (the default method): the figure says so under it.
    bool singleBatch = false;
    // What the figures' marks and names mean, said after every caption: the dashed cache lines,
    // which Shell sort this is. Empty: nothing.
    std::string figureNote;
    // The ratio view as a fourth button (the figure library's ValueKind::ratio, as an <svg>
    // element): each routine's time over a reference routine's. Empty: no ratio view.
    // `ratioButton` names its button, `ratioCaption` is its whole caption ("Each routine's time
    // divided by Quick Sort's at the same size, with its 95 % interval").
    std::string figureRatio;
    std::string ratioButton = "Ratio";
    std::string ratioCaption;
    std::vector<std::string> routines;
    std::vector<ReportRow> rows;
    std::string timesNote;   // what a table cell holds
    std::string countsNote;  // what the counts are, when rows have them
    // "Which is faster": the pairs the program compared, grouped by size in the order of their
    // first appearance, each a sentence such as "Quick Sort is faster than Merge Sort by 12 %
    // (9\u201315 %)". None: no section. `differencesNote`: how the test decides, a paragraph
    // (whichIsFasterNote gives one).
    std::vector<ReportDifference> differences;
    std::string differencesNote;
    // Per routine, in the order of `routines`: the least difference of times, in percent, that
    // this run tells apart for it ("can tell apart times 4 % apart"). Not finite, or missing: no
    // line for that routine; empty: no list. `resolutionNote` says how it was found.
    std::vector<double> resolution;
    std::string resolutionNote;
    std::vector<std::string> verdicts;      // growth, one sentence per routine
    bool careful = false;                   // measured the careful way: no advice to use it
    std::vector<std::string> overlaps;      // sizes where routines cannot be told apart
    std::vector<ReportFact> method;         // method, seed, date, machine
    std::string command;                    // the command line that repeats the run
    std::vector<std::string> readingNotes;  // how to read these numbers, one paragraph each
    std::string generator;                  // the program and version, for the footer
    // What each routine does, a paragraph each: builtInRoutineNotes() for the five, then the
    // program's words for any plug-in. None: no section.
    std::vector<ReportFact> routineNotes;
    ReportCitation citation;  // no section while program is empty
};

// The page, UTF-8.
std::string reportHtml(const ReportPage& page);

// How an amount of time is put: as a percentage ("faster by 12 %"), as a factor ("2.5 times as
// fast"), or by its size: a factor from twice the time on. A page keeps one form for a pair of
// routines (or a routine's changes) across sizes, so that one pair does not read "faster by
// 48 %" at one size and "2.1 times as fast" at the next.
enum class AmountForm { bySize, percent, factor };

// The sentence for one difference, in plain text: "Quick Sort is faster than Merge Sort by 12 %
// (9\u201315 %)", "Shell Sort is 13 times as fast as Insertion Sort (12\u201314 times)", "Merge
// Sort and Quick Sort cannot be told apart (Merge Sort \u00f7 Quick Sort: \u00d70.97 to
// \u00d71.04)". Faster by a percentage: the other takes that much longer.
std::string differenceSentence(const ReportDifference& d, const std::vector<std::string>& routines,
                               AmountForm form = AmountForm::bySize);

// How "Which is faster" decides, as a paragraph for ReportPage::differencesNote: a two-sided
// Mann-Whitney U test over the `batches` batches of each routine, Holm-corrected across the
// `sizes` sizes, and a Hodges-Lehmann estimate of the ratio with its 95 % interval.
std::string whichIsFasterNote(int batches, int sizes);

// The five built-in routines' steps, in sort index order, for ReportPage::routineNotes: what makes
// each grow as it does at the sizes a run measures.
std::vector<ReportFact> builtInRoutineNotes();

// What the verdicts' words mean ("below n", "above n\u00b2", the exponent and its \u00b1), as
// the page lists them under the verdicts.
std::vector<ReportFact> verdictWords(bool careful = false);

// How to read the numbers of a run measured the careful way (batches > 1) or the control
// window's way, as paragraphs for ReportPage::readingNotes.
std::vector<std::string> readingNotes(bool careful, int batches);

// One run of a comparison: what it ran on and how, side by side with the others.
struct ComparisonRun {
    std::string label;      // how the page names it: "laptop 2026-12-01", or the user's label
    std::string host;       // the machine's name
    std::string processor;  // its model, as the run recorded it
    std::string date;       // when it ran
    std::string governor;   // the frequency governors, "performance" or "powersave, performance"
    std::string version;    // the program's version
    std::string command;    // the command line that made it
    int batches = 0;        // batches per point: 1 or fewer leave nothing to test
    long long turns = 0;    // turns timed, and turns run again because other work interrupted
    long long reruns = 0;   // them
};

// What a routine's time did at one size from the base run to a later one.
enum class Change { cannotTell, slower, faster, notMeasured };

// One routine at one size: the later run's time over the base run's.
struct ComparisonCell {
    double ratio = NAN, low = NAN, high = NAN;  // Hodges-Lehmann estimate, 95 % interval
    Change change = Change::cannotTell;         // the test's verdict, after Holm's correction
    bool disturbed = false;                     // in either run: marked with a dagger
};

struct ComparisonRow {
    double size = 0;                    // keys
    std::vector<ComparisonCell> cells;  // per routine, in the order of ComparisonPage::routines
};

// One later run against the base run (ComparisonPage::runs[0]).
struct ComparisonTable {
    int run = 1;  // the later run, by its place in ComparisonPage::runs
    std::vector<ComparisonRow> rows;
};

// Runs compared (kestrova-batch --compare BASE NEW ...): their machines and commands side by
// side, warnings where they should not be compared, the ratio figure, each later run's ratios to
// the base run per routine and size, and the regressions and improvements found.
struct ComparisonPage {
    std::string title, subtitle;
    std::vector<ComparisonRun> runs;  // the base run first
    std::vector<std::string> routines;
    std::vector<ComparisonTable> tables;  // one per later run
    // The figures as <svg> elements: the ratio view, and the runs' times overlaid; either may be
    // empty. Each caption is the figure's whole caption.
    std::string figureRatio, figureTimes;
    std::string ratioCaption, timesCaption;
    // How the times were made comparable across runs: "Each time divided, round by round, by
    // Quick Sort's in the same round, which both runs measured." Empty: the page says that no
    // yardstick was used, so a shift of the machine's speed reads as a change.
    std::string yardstick;
    std::string testNote;               // how a change is told from noise: changeTestNote()
    std::vector<std::string> warnings;  // the program's own, after those comparisonWarnings finds
    std::string generator;              // the program and version, for the footer
};

// The comparison page, UTF-8.
std::string comparisonHtml(const ComparisonPage& page);

// Why the runs should not be compared, found in what they recorded: a processor model, a
// frequency governor or a program version that differs from the base run's; a run without
// batches to test; a run that reran more than a tenth of its turns. One sentence each; the page
// lists these first, then ComparisonPage::warnings.
std::vector<std::string> comparisonWarnings(const std::vector<ComparisonRun>& runs);

// How the comparison tells a change from noise, as a paragraph for ComparisonPage::testNote: the
// same test as "Which is faster", over each routine's batches in the two runs.
std::string changeTestNote();

}  // namespace kestrova
