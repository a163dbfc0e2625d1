// A run as one self-contained HTML page: the figure with a log/linear toggle that needs no
// script, the times table, the verdicts, how it was measured and how to read it. No request
// leaves the page: no links to styles, scripts, fonts or images.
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

struct ReportPage {
    std::string title, subtitle;
    // The figure with a log and a linear time axis, as <svg> elements; `linearFirst` shows the
    // linear one when the page opens.
    std::string figureLog, figureLinear;
    bool linearFirst = false;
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
};

// The page, UTF-8.
std::string reportHtml(const ReportPage& page);

// How to read the numbers of a run measured the careful way (batches > 1) or the control
// window's way, as paragraphs for ReportPage::readingNotes.
std::vector<std::string> readingNotes(bool careful, int batches);

}  // namespace kestrova
