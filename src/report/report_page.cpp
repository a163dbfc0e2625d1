// The report page written out: its style, the figure toggle, the tables and the sections.
#include "report_page.h"

#include <cmath>

#include "markup.h"
#include "units.h"

namespace kestrova {

namespace {

// The whole style of the page, inline. The figure toggle is two radio inputs and a rule that
// hides the figure of the other one: no script, so it works from a local file in any browser.
const char* const style = R"(
:root { color-scheme: light; }
body { margin: 0 auto; padding: 1.5rem 1.25rem 3rem; max-width: 72rem;
  font: 16px/1.5 "Liberation Sans", Arial, Helvetica, sans-serif; color: #1a1a1f;
  background: #fff; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; line-height: 1.25; }
h2 { font-size: 1.2rem; margin: 2rem 0 .5rem; border-bottom: 1px solid #d8d8de;
  padding-bottom: .2rem; }
.subtitle { color: #4a4a52; margin: 0 0 1rem; }
.toggle { position: absolute; opacity: 0; width: 1px; height: 1px; }
.axis { display: inline-block; padding: .3rem .8rem; border: 1px solid #b8b8c0;
  cursor: pointer; user-select: none; font-size: .9rem; background: #f4f4f7; }
.axis.first { border-radius: .35rem 0 0 .35rem; }
.axis.last { border-radius: 0 .35rem .35rem 0; margin-left: -1px; }
.toggle:checked + .axis { background: #1a1a1f; color: #fff; border-color: #1a1a1f; }
.toggle:focus-visible + .axis { outline: 2px solid #3b6fd8; outline-offset: 2px; }
.axis.middle { margin-left: -1px; }
#axis-log:checked ~ .figures figure:not(.log), #axis-linear:checked ~ .figures figure:not(.linear),
#axis-growth:checked ~ .figures figure:not(.growth) { display: none; }
figcaption { color: #4a4a52; font-size: .9rem; margin: .25rem 0 0; }
.figures figure { margin: .75rem 0 0; }
.figures svg { display: block; width: 100%; height: auto; }
.hint { color: #5a5a62; font-size: .85rem; margin: .25rem 0 0; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; margin: .5rem 0;
  font-size: .9rem; }
th, td { padding: .3rem .7rem; border-bottom: 1px solid #e4e4ea; text-align: right;
  vertical-align: top; }
thead th { border-bottom: 2px solid #9a9aa4; vertical-align: bottom; }
tbody th { font-weight: normal; }
td .range { display: block; color: #5a5a62; font-size: .8rem; white-space: nowrap; }
td.fastest .median { font-weight: bold; }
.scroll { overflow-x: auto; }
.note { color: #4a4a52; font-size: .9rem; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: .2rem 1rem; margin: .5rem 0; }
dt { color: #4a4a52; }
dd { margin: 0; }
pre { background: #f4f4f7; padding: .6rem .8rem; border-radius: .3rem; overflow-x: auto;
  white-space: pre-wrap; word-break: break-all; }
footer { margin-top: 2.5rem; color: #595961; font-size: .8rem; }
.cite pre { white-space: pre-wrap; word-break: normal; overflow-wrap: anywhere; }
@media print {
  @page { margin: 15mm; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  .axis, .hint { display: none; }
  /* Every view on paper, one under another, since no button can be pressed there. */
  .figures figure { display: block !important; }
  h2, h3, .note { break-after: avoid; }
  /* A heading, its note and the table's head and first rows stay on one page. */
  .keep { break-inside: avoid; }
  figure, tr, dl, pre, li, p { break-inside: avoid; }
  .scroll { overflow: visible; }
  pre { background: none; border: 1px solid #ccc; }
  /* No page holds the footer alone: it takes the last lines before it along. */
  footer { margin-top: 1rem; break-before: avoid; }
  .cite { break-inside: avoid; }
}
)";

void element(std::string& out, const char* tag, const std::string& text,
             const char* attributes = "") {
    out += '<';
    out += tag;
    out += attributes;
    out += '>';
    out += escapeMarkup(text);
    out += "</";
    out += tag;
    out += ">\n";
}

void facts(std::string& out, const std::vector<ReportFact>& facts) {
    if (facts.empty()) return;
    out += "<dl>\n";
    for (const ReportFact& fact : facts) {
        element(out, "dt", fact.label);
        element(out, "dd", fact.text);
    }
    out += "</dl>\n";
}

void list(std::string& out, const std::vector<std::string>& items) {
    out += "<ul>\n";
    for (const std::string& item : items)
        element(out, "li", item);
    out += "</ul>\n";
}

// `svg` with an accessible name: the caption that `id` names. The figure library writes
// role="img" on its <svg>, which needs a name of its own.
std::string namedSvg(const std::string& svg, const std::string& id) {
    const std::size_t at = svg.find("<svg");
    if (at == std::string::npos) return svg;
    std::string named = svg;
    std::string attributes = " aria-labelledby=\"" + id + "\"";
    const std::size_t end = svg.find('>', at);
    if (svg.substr(at, end - at).find("role=") == std::string::npos) attributes += " role=\"img\"";
    named.insert(at + 4, attributes);
    return named;
}

struct View {
    const char* id;     // of its radio input and its class
    std::string label;  // its button
    const std::string* svg;
    std::string axis;  // what its caption adds
};

void figures(std::string& out, const ReportPage& page) {
    std::vector<View> views;
    if (!page.figureLog.empty())
        views.push_back({"log", "Log time axis", &page.figureLog, "on a log time axis"});
    if (!page.figureLinear.empty())
        views.push_back(
            {"linear", "Linear time axis", &page.figureLinear, "on a linear time axis from 0"});
    if (!page.figureGrowth.empty())
        views.push_back({"growth", "Time \xC3\xB7 " + page.growthDivisor, &page.figureGrowth,
                         "each time divided by " + page.growthDivisor +
                             " of its keys: a flat curve grows as " + page.growthDivisor});
    if (views.empty()) return;
    const char* opened = page.linearFirst && !page.figureLinear.empty() ? "linear" : views[0].id;
    const std::string caption = page.figureCaption.empty() ? page.title : page.figureCaption;
    out += "<section class=\"figure\" aria-label=\"Figure\">\n";
    // Radio inputs before the figures they choose between: the rule that hides the others reads
    // them as earlier siblings.
    for (std::size_t i = 0; i < views.size(); ++i) {
        const View& v = views[i];
        const std::string id = std::string("axis-") + v.id;
        out += "<input class=\"toggle\" type=\"radio\" name=\"axis\" id=\"" + id + "\"";
        out += std::string(v.id) == opened ? " checked>" : ">";
        const char* place = i == 0 ? "first" : i + 1 == views.size() ? "last" : "middle";
        out += "<label class=\"axis " + std::string(place) + "\" for=\"" + id + "\">" +
               escapeMarkup(v.label) + "</label>";
    }
    out += "\n<div class=\"figures\">\n";
    for (const View& v : views) {
        const std::string id = std::string("caption-") + v.id;
        out += "<figure class=\"" + std::string(v.id) + "\">\n";
        out += namedSvg(*v.svg, id);
        std::string text = caption + ", " + v.axis + ".";
        if (page.singleBatch)
            text +=
                " Each point is a single batch of sorts, not a median: one interruption can lift "
                "it, and there is no range to show.";
        element(out, "figcaption", text, (" id=\"" + id + "\"").c_str());
        out += "</figure>\n";
    }
    out += "</div>\n";
    element(out, "p", "Point at a mark for its exact values.", " class=\"hint\"");
    out += "</section>\n";
}

// The routine with the least time at a row, or -1.
int fastest(const ReportRow& row) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(row.times.size()); ++i) {
        const double t = row.times[i].median;
        if (std::isfinite(t) && (best < 0 || t < row.times[best].median)) best = i;
    }
    return best;
}

void tableHead(std::string& out, const ReportPage& page) {
    out += "<thead><tr><th scope=\"col\">Keys</th>";
    for (const std::string& name : page.routines)
        out += "<th scope=\"col\">" + escapeMarkup(name) + "</th>";
    out += "</tr></thead>\n";
}

void timesTable(std::string& out, const ReportPage& page) {
    if (page.rows.empty()) return;
    out += "<section>\n";
    element(out, "h2", "Time per sort");
    if (!page.timesNote.empty()) element(out, "p", page.timesNote, " class=\"note\"");
    out += "<div class=\"scroll\"><table>\n";
    tableHead(out, page);
    out += "<tbody>\n";
    for (const ReportRow& row : page.rows) {
        out += "<tr><th scope=\"row\">" + escapeMarkup(formatCount(row.size)) + "</th>";
        const int best = fastest(row);
        for (int i = 0; i < static_cast<int>(page.routines.size()); ++i) {
            if (i >= static_cast<int>(row.times.size())) {
                out += "<td></td>";
                continue;
            }
            const ReportTime& t = row.times[i];
            out += i == best ? "<td class=\"fastest\">" : "<td>";
            out += "<span class=\"median\">" + escapeMarkup(formatSeconds(t.median)) + "</span>";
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

void findings(std::string& out, const ReportPage& page) {
    if (page.verdicts.empty() && page.overlaps.empty()) return;
    out += "<section>\n";
    element(out, "h2", "How the time grows");
    list(out, page.verdicts);
    if (!page.verdicts.empty()) {
        element(out, "h3", "The words of the verdicts");
        facts(out, verdictWords());
    }
    if (!page.overlaps.empty()) {
        element(out, "h3", "Where routines cannot be told apart");
        list(out, page.overlaps);
    }
    out += "</section>\n";
}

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
    const ReportCitation& c = page.citation;
    std::string text = c.program;
    if (!c.version.empty()) text += " " + c.version;
    if (!c.compiler.empty()) text += " (" + c.compiler + ")";
    std::string machine = c.os;
    if (!c.kernel.empty()) machine += (machine.empty() ? "" : ", ") + c.kernel;
    if (!c.processor.empty()) machine += (machine.empty() ? "" : ", ") + c.processor;
    if (!machine.empty()) text += "\non " + machine;
    if (!c.date.empty()) text += "\nrun " + c.date;
    const std::string& command = c.command.empty() ? page.command : c.command;
    if (!command.empty()) text += "\ncommand: " + command;
    return text;
}

void cite(std::string& out, const ReportPage& page) {
    if (page.citation.program.empty()) return;
    out += "<section class=\"cite\">\n";
    element(out, "h2", "Cite as");
    element(out, "p", "Measured with:");
    out += "<pre>" + escapeMarkup(citation(page)) + "</pre>\n";
    out += "</section>\n";
}

}  // namespace

std::string reportHtml(const ReportPage& page) {
    std::string out;
    out.reserve(page.figureLog.size() + page.figureLinear.size() + page.figureGrowth.size() +
                32 * 1024);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    element(out, "title", page.title);
    out += "<style>";
    out += style;
    out += "</style>\n</head>\n<body>\n<header>\n";
    element(out, "h1", page.title);
    if (!page.subtitle.empty()) element(out, "p", page.subtitle, " class=\"subtitle\"");
    out += "</header>\n<main>\n";
    figures(out, page);
    findings(out, page);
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
    // The footer closes the last section, where print keeps it with the lines before it: after
    // the last section, it could be the only thing on the last page.
    if (!page.generator.empty()) {
        std::string footer;
        element(footer, "footer", page.generator);
        const std::size_t last = out.rfind("</section>\n");
        out.insert(last == std::string::npos ? out.size() : last, footer);
    }
    out += "</main>\n</body>\n</html>\n";
    return out;
}

}  // namespace kestrova
