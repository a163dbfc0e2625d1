// A run as one self-contained HTML page: the figure with a log/linear/growth toggle that needs no
// script, the times table, the verdicts and the words to read them, how it was measured, what
// each routine does, how to read the numbers and how to cite the run. No request leaves the
// page: no links to styles, scripts, fonts or images.
#pragma once

#include <string>
#include <vector>

namespace kestrova {

// A routine's time at one size, seconds per sort. low and high: the fastest and slowest batch,
// not finite when there were no batches to compare.
struct ReportTime {
    double median = 0;
    double low = 0, high = 0;
    bool hasRange = false;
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

// What a reader needs to cite the run: the program, the machine and the command.
struct ReportCitation {
    std::string program, version;  // "kestrova-batch", "0.3.0"
    std::string compiler;          // "GCC 12.2.0, release build"
    std::string os, kernel;        // "Debian GNU/Linux 12 (bookworm)", "Linux 6.1.0-18-amd64"
    std::string processor;         // "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"
    std::string date;              // when the run was made: "2025-01-31 12:00"
    std::string command;           // empty: ReportPage::command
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
    std::vector<std::string> routines;
    std::vector<ReportRow> rows;
    std::string timesNote;                  // what a table cell holds
    std::string countsNote;                 // what the counts are, when rows have them
    std::vector<std::string> verdicts;      // growth, one sentence per routine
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

// The five built-in routines' steps, in sort index order, for ReportPage::routineNotes: what makes
// each grow as it does at the sizes a run measures.
std::vector<ReportFact> builtInRoutineNotes();

// What the verdicts' words mean ("below n", "above n\u00b2", the exponent and its \u00b1), as
// the page lists them under the verdicts.
std::vector<ReportFact> verdictWords();

// How to read the numbers of a run measured the careful way (batches > 1) or the control
// window's way, as paragraphs for ReportPage::readingNotes.
std::vector<std::string> readingNotes(bool careful, int batches);

}  // namespace kestrova
