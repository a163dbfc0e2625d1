// The run's report page written out: the figure toggle, which is faster, the tables and the
// sections.
#include "report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "bibtex.h"
#include "markup.h"
#include "page_common.h"
#include "units.h"

namespace kestrova {

namespace {

using page::element;
using page::facts;
using page::list;

// Builds up to four views in a fixed order (log, linear, growth, ratio). Each view points at its
// figure string, not a copy, so the page must outlive the call to page::figures.
void figures(std::string& out, const ReportPage& page) {
    // An empty figureCaption falls back to the page title, so every view still gets a caption.
    const std::string caption = page.figureCaption.empty() ? page.title : page.figureCaption;
    const std::string single = page.singleBatch
                                   ? " Each point is a single batch of sorts, not a median: one "
                                     "interruption can lift it, and there is no range to show."
                                   : "";
    // The leading space lets the note follow a caption that already ends in a period. For example,
    // note "N" turns "T, as ratios." into "T, as ratios. N".
    const std::string note = page.figureNote.empty() ? "" : " " + page.figureNote;
    std::vector<page::View> views;
    // A view exists only when its figure string is non-empty, so a missing figure also drops its
    // button.
    if (!page.figureLog.empty())
        views.push_back({"log", "Log time axis", &page.figureLog,
                         caption + ", on a log time axis." + single + note});
    if (!page.figureLinear.empty())
        views.push_back({"linear", "Linear time axis", &page.figureLinear,
                         caption + ", on a linear time axis from 0." + single + note});
    if (!page.figureGrowth.empty())
        views.push_back({"growth", "Time \xC3\xB7 " + page.growthDivisor, &page.figureGrowth,
                         caption + ", each time divided by " + page.growthDivisor +
                             " of its keys: a flat curve grows as " + page.growthDivisor + "." +
                             single + note});
    // The ratio view never gets the single-batch sentence. A non-empty ratioCaption is used whole,
    // and a note is joined with "." because ratioCaption has no closing period: "X" becomes "X.
    // N".
    if (!page.figureRatio.empty())
        views.push_back({"ratio", page.ratioButton, &page.figureRatio,
                         page.ratioCaption.empty()
                             ? caption + ", as ratios." + note
                             : page.ratioCaption + (note.empty() ? "" : "." + note)});
    // With no figure at all, nothing is written, not even an empty toggle.
    if (views.empty()) return;
    // linearFirst is honoured only when a linear figure exists. Otherwise the first view built is
    // opened, which is the log view when there is one.
    const std::string opened =
        page.linearFirst && !page.figureLinear.empty() ? "linear" : views[0].id;
    page::figures(out, views, opened);
}

// Shared by both tables, so their columns line up: one escaped header per routine, in the order of
// page.routines.
void tableHead(std::string& out, const ReportPage& page) {
    out += "<thead><tr><th scope=\"col\">Keys</th>";
    for (const std::string& name : page.routines)
        out += "<th scope=\"col\">" + escapeMarkup(name) + "</th>";
    out += "</tr></thead>\n";
}

// What bold and the dagger mean in the times table, when any cell has them.
void timesMarksNotes(std::string& out, const ReportPage& page) {
    // Every cell is scanned first, so each note appears only when its mark is actually used
    // somewhere in the table.
    bool bold = false, dagger = false;
    for (const ReportRow& row : page.rows)
        for (const ReportTime& t : row.times) {
            bold = bold || t.fastest;
            dagger = dagger || t.disturbed;
        }
    // The wording points to the "Which is faster" section only when differences exist, because
    // only then does that section hold the test.
    if (bold) {
        element(out, "p",
                page.differences.empty()
                    ? "Bold: faster than every other routine at that size, by a test over the "
                      "batches."
                    : "Bold: faster than every other routine at that size, by the test under "
                      "\xE2\x80\x9CWhich is faster\xE2\x80\x9D.",
                " class=\"note\"");
    } else if (!page.differences.empty()) {
        // With differences tested but no cell bold, the page says why nothing is bold rather than
        // leaving the reader to wonder.
        element(out, "p",
                "No routine is faster than every other at any size by the test under "
                "\xE2\x80\x9CWhich is faster\xE2\x80\x9D, so none is in bold.",
                " class=\"note\"");
    }
    if (dagger)
        element(out, "p",
                "\xE2\x80\xA0 Other work on the machine interrupted most of that point's "
                "batches: its time is not to be trusted.",
                " class=\"note\"");
}

void timesTable(std::string& out, const ReportPage& page) {
    // No rows means no section and no notes either.
    if (page.rows.empty()) return;
    out += "<section>\n";
    element(out, "h2", "Time per sort");
    if (!page.timesNote.empty()) element(out, "p", page.timesNote, " class=\"note\"");
    timesMarksNotes(out, page);
    out += "<div class=\"scroll\"><table>\n";
    tableHead(out, page);
    out += "<tbody>\n";
    for (const ReportRow& row : page.rows) {
        out += "<tr><th scope=\"row\">" + escapeMarkup(formatCount(row.size)) + "</th>";
        for (int i = 0; i < static_cast<int>(page.routines.size()); ++i) {
            // A row with fewer times than routines gets empty cells, so later columns stay under
            // their headers.
            if (i >= static_cast<int>(row.times.size())) {
                out += "<td></td>";
                continue;
            }
            const ReportTime& t = row.times[i];
            out += t.fastest ? "<td class=\"fastest\">" : "<td>";
            out += "<span class=\"median\">" + escapeMarkup(formatSeconds(t.median)) + "</span>";
            if (t.disturbed) out += "<span class=\"mark\">\xE2\x80\xA0</span>";
            // The batch range is shown only when the time says it has one; a single batch leaves
            // just the median.
            if (t.hasRange) {
                out += "<span class=\"range\">" + escapeMarkup(formatSeconds(t.low)) +
                       " \xE2\x80\x93 " + escapeMarkup(formatSeconds(t.high)) + "</span>";
            }
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</tbody></table></div>\n</section>\n";
}

void countsTable(std::string& out, const ReportPage& page) {
    // The section is written only when at least one row has counts; rows without counts still get
    // a row of empty cells.
    bool any = false;
    for (const ReportRow& row : page.rows)
        any = any || !row.counts.empty();
    if (!any) return;
    out += "<section>\n";
    element(out, "h2", "Operation counts");
    if (!page.countsNote.empty()) element(out, "p", page.countsNote, " class=\"note\"");
    out += "<div class=\"scroll\"><table>\n";
    tableHead(out, page);
    out += "<tbody>\n";
    for (const ReportRow& row : page.rows) {
        out += "<tr><th scope=\"row\">" + escapeMarkup(formatCount(row.size)) + "</th>";
        for (int i = 0; i < static_cast<int>(page.routines.size()); ++i) {
            out += "<td>";
            // A routine without a counting twin (a plug-in) has a negative count: no cell text.
            if (i < static_cast<int>(row.counts.size()) && row.counts[i] >= 0)
                out += escapeMarkup(formatCount(row.counts[i]));
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</tbody></table></div>\n</section>\n";
}

// "Which is faster": per size, a sentence for each pair compared there; then how fine a
// difference the run can see for each routine, and how the test decides.
void whichIsFaster(std::string& out, const ReportPage& page) {
    // Only resolution entries that fall within the routine count are considered, so extra entries
    // are ignored. At least one finite value is needed for the list to appear.
    bool resolution = false;
    for (std::size_t i = 0; i < page.resolution.size() && i < page.routines.size(); ++i)
        resolution = resolution || std::isfinite(page.resolution[i]);
    if (page.differences.empty() && !resolution) return;
    out += "<section class=\"faster\">\n";
    element(out, "h2", "Which is faster");
    if (!page.differences.empty()) {
        // Sizes keep the order in which they first appear in the differences, not numeric order.
        std::vector<double> sizes;
        for (const ReportDifference& d : page.differences)
            if (std::find(sizes.begin(), sizes.end(), d.size) == sizes.end())
                sizes.push_back(d.size);
        // One form per pair across the sizes: a factor wherever one of them is told apart by
        // twice the time or more.
        std::map<std::pair<int, int>, AmountForm> forms;
        // std::minmax makes (2,0) and (0,2) share one entry. operator[] starts a new entry at
        // bySize, the enum's first value.
        for (const ReportDifference& d : page.differences) {
            AmountForm& form = forms[std::minmax(d.first, d.second)];
            // A pair's form is fixed to percent on first sight and raised to factor at most once.
            // The order of the differences therefore cannot change the result.
            if (form == AmountForm::bySize) form = AmountForm::percent;
            // Undecided pairs and non-finite or non-positive ratios never force a factor. The
            // ratio is folded above 1 first, so 0.4 and 2.5 are judged alike.
            if (d.faster != Faster::neither && std::isfinite(d.ratio) && d.ratio > 0 &&
                page::formBySize(d.ratio < 1 ? 1 / d.ratio : d.ratio) == AmountForm::factor)
                form = AmountForm::factor;
        }
        out += "<dl>\n";
        for (double size : sizes) {
            element(out, "dt", formatCount(size) + " keys");
            out += "<dd><ul>\n";
            for (const ReportDifference& d : page.differences)
                if (d.size == size)
                    element(out, "li",
                            differenceSentence(d, page.routines,
                                               forms[std::minmax(d.first, d.second)]) +
                                (d.onProcessor ? ", from on-processor time: other work disturbed "
                                                 "the wall times here"
                                               : "") +
                                ".");
            out += "</ul></dd>\n";
        }
        out += "</dl>\n";
    }
    if (resolution) {
        element(out, "h3", "The least difference this run can see");
        if (!page.resolutionNote.empty()) element(out, "p", page.resolutionNote, " class=\"note\"");
        out += "<ul>\n";
        for (std::size_t i = 0; i < page.resolution.size() && i < page.routines.size(); ++i) {
            const double r = page.resolution[i];
            if (!std::isfinite(r)) continue;
            char percent[32];
            // page::decimalsFor picks the number of decimals for this value, so fine and coarse
            // resolutions print at different precision.
            std::snprintf(percent, sizeof percent, "%.*f", page::decimalsFor(r), r);
            element(out, "li",
                    page.routines[i] + ": can tell apart times " + percent + " % apart.");
        }
        out += "</ul>\n";
    }
    if (!page.differencesNote.empty()) {
        element(out, "h3", "How the test decides");
        element(out, "p", page.differencesNote);
    }
    out += "</section>\n";
}

void findings(std::string& out, const ReportPage& page) {
    // The section is written when either verdicts or overlaps exist. The glossary of verdict words
    // follows only when there are verdicts to read.
    if (page.verdicts.empty() && page.overlaps.empty()) return;
    out += "<section>\n";
    element(out, "h2", "How the time grows");
    list(out, page.verdicts);
    if (!page.verdicts.empty()) {
        element(out, "h3", "The words of the verdicts");
        facts(out, verdictWords(page.careful));
    }
    if (!page.overlaps.empty()) {
        element(out, "h3", "Where routines cannot be told apart");
        list(out, page.overlaps);
    }
    out += "</section>\n";
}

// Always written, even when method is empty. The repeat command appears only when set, escaped
// inside pre/code.
void method(std::string& out, const ReportPage& page) {
    out += "<section>\n";
    element(out, "h2", "How it was measured");
    facts(out, page.method);
    if (!page.command.empty()) {
        element(out, "p", "To repeat this run:");
        out += "<pre><code>" + escapeMarkup(page.command) + "</code></pre>\n";
    }
    out += "</section>\n";
}

// Labels and texts are escaped here directly, since they are written without element().
void routines(std::string& out, const ReportPage& page) {
    if (page.routineNotes.empty()) return;
    out += "<section>\n";
    element(out, "h2", "About the routines");
    for (const ReportFact& r : page.routineNotes) {
        out +=
            "<p><strong>" + escapeMarkup(r.label) + ".</strong> " + escapeMarkup(r.text) + "</p>\n";
    }
    out += "</section>\n";
}

// The run in one block to copy into a report's references: who measured, with what, on what.
std::string citation(const ReportPage& page) {
    // Parts join only where both sides are non-empty. For example, os "L", kernel "", processor
    // "X" gives "\non L, X", and an all-empty machine adds no line.
    const ReportCitation& c = page.citation;
    std::string text = c.program;
    if (!c.version.empty()) text += " " + c.version;
    if (!c.compiler.empty()) text += " (" + c.compiler + ")";
    std::string machine = c.os;
    if (!c.kernel.empty()) machine += (machine.empty() ? "" : ", ") + c.kernel;
    if (!c.processor.empty()) machine += (machine.empty() ? "" : ", ") + c.processor;
    if (!machine.empty()) text += "\non " + machine;
    if (!c.date.empty()) text += "\nrun " + c.date;
    if (!c.load.empty()) text += "\n" + c.load;
    for (const ReportCitation::Plugin& p : c.plugins)
        text += "\nplug-in " + p.name + ": " + p.path + ", SHA-256 " + p.sha256;
    // The citation's own command wins; otherwise the page's repeat command is used, so the
    // citation still records how to rerun.
    const std::string& command = c.command.empty() ? page.command : c.command;
    if (!command.empty()) text += "\ncommand: " + command;
    return text;
}

// Skipped while the citation has no program name.
void cite(std::string& out, const ReportPage& page) {
    if (page.citation.program.empty()) return;
    out += "<section class=\"cite\">\n";
    element(out, "h2", "Cite as");
    element(out, "p", "Measured with:");
    out += "<pre>" + escapeMarkup(citation(page)) + "</pre>\n";
    element(out, "p", "As a BibTeX entry:");
    // The citation is copied so the command fallback reaches bibtexEntry without altering the
    // page, keeping both blocks on the same command.
    ReportCitation entry = page.citation;
    if (entry.command.empty()) entry.command = page.command;
    out += "<pre><code>" + escapeMarkup(bibtexEntry(entry)) + "</code></pre>\n";
    out += "</section>\n";
}

}  // namespace

std::string reportHtml(const ReportPage& page) {
    std::string out;
    // The figure strings dominate the page size, so reserving their lengths plus 32 KiB avoids
    // most regrowth of out.
    out.reserve(page.figureLog.size() + page.figureLinear.size() + page.figureGrowth.size() +
                page.figureRatio.size() + 32 * 1024);
    // Sections are written in this fixed order, and each helper decides for itself whether it has
    // anything to write.
    page::open(out, page.title, page.subtitle);
    figures(out, page);
    findings(out, page);
    whichIsFaster(out, page);
    timesTable(out, page);
    countsTable(out, page);
    method(out, page);
    routines(out, page);
    if (!page.readingNotes.empty()) {
        out += "<section>\n";
        element(out, "h2", "How to read these numbers");
        for (const std::string& note : page.readingNotes)
            element(out, "p", note);
        out += "</section>\n";
    }
    cite(out, page);
    page::close(out, page.generator);
    return out;
}

std::string differenceSentence(const ReportDifference& d, const std::vector<std::string>& routines,
                               AmountForm form) {
    // An index outside routines still yields a readable name, "routine 7", instead of an
    // out-of-range access.
    const auto name = [&](int i) {
        return i >= 0 && i < static_cast<int>(routines.size()) ? routines[i]
                                                               : "routine " + std::to_string(i);
    };
    const std::string first = name(d.first), second = name(d.second);
    if (d.faster == Faster::neither) {
        std::string text = first + " and " + second + " cannot be told apart";
        // The "cannot be told apart" interval is added only when both bounds are finite. It is
        // given as first over second, with no winner to orient it.
        if (std::isfinite(d.low) && std::isfinite(d.high))
            text += " (" + first + " \xC3\xB7 " + second + ": " + formatRatio(d.low) + " to " +
                    formatRatio(d.high) + ")";
        return text;
    }
    // The faster one's time over the slower one's, below 1 when the numbers agree with the
    // verdict.
    const bool firstFaster = d.faster == Faster::first;
    const std::string& winner = firstFaster ? first : second;
    const std::string& loser = firstFaster ? second : first;
    // When the second routine wins, the ratio is inverted and the bounds swap. For example, ratio
    // 1.25 with interval 1.1 to 1.4 becomes 0.8 with interval about 0.714 to 0.909.
    const page::Amount a = firstFaster ? page::fasterBy(d.ratio, d.low, d.high, form)
                                       : page::fasterBy(1 / d.ratio, 1 / d.high, 1 / d.low, form);
    // An empty value from fasterBy leaves the verdict without an amount or interval.
    if (a.value.empty()) return winner + " is faster than " + loser;
    // The factor form reads "N times as fast as", while the percent form reads "faster by".
    if (a.factor)
        return winner + " is " + a.value + " as fast as " + loser + page::inParentheses(a.interval);
    return winner + " is faster than " + loser + " by " + a.value + page::inParentheses(a.interval);
}

}  // namespace kestrova
