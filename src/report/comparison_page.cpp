// The comparison page written out: the runs side by side, the warnings, the figures, and each
// later run's changes against the base run, in lists and in a table of ratios.
#include <cmath>
#include <cstdio>

#include "markup.h"
#include "page_common.h"
#include "report_page.h"
#include "units.h"

namespace kestrova {

namespace {

using page::element;

// The text shown for an empty field, and for the reruns row of a run with no turns counted.
const std::string notRecorded = "not recorded";

std::string orNotRecorded(const std::string& text) {
    return text.empty() ? notRecorded : text;
}

// "10.0 per 100 turns": a rate that may pass 100, where a percentage would read as a share.
std::string perHundred(long long count, long long turns) {
    char text[48];
    // No turns gives 0.0 rather than a division by zero; 231 reruns over 125 turns gives "184.8
    // per 100 turns".
    std::snprintf(text, sizeof text, "%.1f per 100 turns", turns > 0 ? 100.0 * count / turns : 0.0);
    return text;
}

// The runs as columns, what each recorded as rows; a row whose runs differ says so, since that
// is what the reader has to weigh (the date always differs, and is not marked).
void runsTable(std::string& out, const ComparisonPage& page) {
    // Without runs the page has no runs section at all, not even its heading.
    if (page.runs.empty()) return;
    out += "<section>\n";
    element(out, "h2", "The runs");
    element(out, "p",
            "The first run is the base: every ratio on this page is a later run's time divided "
            "by the base run's.",
            " class=\"note\"");
    out += "<div class=\"scroll\"><table class=\"runs\">\n<thead><tr><th scope=\"col\">Run</th>";
    for (std::size_t i = 0; i < page.runs.size(); ++i)
        out += "<th scope=\"col\">" + escapeMarkup(page.runs[i].label) + (i == 0 ? " (base)" : "") +
               "</th>";
    out += "</tr></thead>\n<tbody>\n";
    // Builds one row: `text` gives each run's cell, every cell is compared with the first run's,
    // and "(differs)" is added only when `marked` is set; `code` sets every cell of the row in
    // code type. Each cell is escaped here, so the lambdas return plain text.
    const auto row = [&](const char* name, bool marked, bool code, auto text) {
        std::vector<std::string> cells;
        for (const ComparisonRun& r : page.runs)
            cells.push_back(text(r));
        bool differs = false;
        for (const std::string& c : cells)
            differs = differs || c != cells[0];
        out += "<tr><th scope=\"row\">";
        out += name;
        if (marked && differs) out += " <span class=\"differs\">(differs)</span>";
        out += "</th>";
        for (const std::string& c : cells) {
            out += code ? "<td><code>" + escapeMarkup(c) + "</code></td>"
                        : "<td>" + escapeMarkup(c) + "</td>";
        }
        out += "</tr>\n";
    };
    row("Host", true, false, [](const ComparisonRun& r) { return orNotRecorded(r.host); });
    row("Processor", true, false,
        [](const ComparisonRun& r) { return orNotRecorded(r.processor); });
    row("Date", false, false, [](const ComparisonRun& r) { return orNotRecorded(r.date); });
    row("Frequency governor", true, false,
        [](const ComparisonRun& r) { return orNotRecorded(r.governor); });
    row("Program version", true, false,
        [](const ComparisonRun& r) { return orNotRecorded(r.version); });
    // A run of one batch is shown as having nothing to test, in line with the warning
    // comparisonWarnings gives for it.
    row("Batches per point", true, false, [](const ComparisonRun& r) {
        return r.batches > 1 ? std::to_string(r.batches) : "1, nothing to test";
    });
    row("Reruns", false, false, [](const ComparisonRun& r) {
        // Without a turn count the reruns cannot be put in proportion, so the row says not
        // recorded instead.
        if (r.turns <= 0) return notRecorded;
        return formatCount(static_cast<double>(r.reruns)) + " over " +
               formatCount(static_cast<double>(r.turns)) + " turns (" +
               perHundred(r.reruns, r.turns) + ")";
    });
    row("Command", true, true, [](const ComparisonRun& r) { return orNotRecorded(r.command); });
    out += "</tbody></table></div>\n</section>\n";
}

void warnings(std::string& out, const ComparisonPage& page) {
    // The order of the list: differences and doubtful runs first, then the missing-yardstick
    // warning, then the page's own warnings.
    std::vector<std::string> all = comparisonWarnings(page.runs);
    // A single run is not compared with anything, so the yardstick warning needs at least two
    // runs.
    if (page.yardstick.empty() && page.runs.size() > 1)
        all.push_back(
            "The times were compared as measured, without a routine both runs timed in every "
            "round to divide them by: a shift of the whole machine's speed between the runs "
            "reads as a change of every routine.");
    all.insert(all.end(), page.warnings.begin(), page.warnings.end());
    if (all.empty()) return;
    out += "<section class=\"warnings\">\n";
    element(out, "h2", "Before you compare");
    page::list(out, all);
    out += "</section>\n";
}

void figures(std::string& out, const ComparisonPage& page) {
    // The ratio view goes first when it exists, and the first view is the one shown at the start;
    // a view without its own caption takes the page title.
    std::vector<page::View> views;
    if (!page.figureRatio.empty())
        views.push_back({"ratio", "Ratios", &page.figureRatio,
                         page.ratioCaption.empty() ? page.title : page.ratioCaption});
    if (!page.figureTimes.empty())
        views.push_back({"times", "Times", &page.figureTimes,
                         page.timesCaption.empty() ? page.title : page.timesCaption});
    if (!views.empty()) page::figures(out, views, views[0].id);
}

// Null for any index outside the runs, negative ones included.
const ComparisonRun* runAt(const ComparisonPage& page, int index) {
    return index >= 0 && index < static_cast<int>(page.runs.size()) ? &page.runs[index] : nullptr;
}

std::string runName(const ComparisonPage& page, int index) {
    const ComparisonRun* run = runAt(page, index);
    // The fallback counts from one: index 2 on a page of two runs gives "run 3".
    return run ? run->label : "run " + std::to_string(index + 1);
}

// One item per routine that changed this way: where, and by how much, in one form for all its
// sizes (each size's interval is in the table under the lists).
std::vector<std::string> changes(const ComparisonPage& page, const ComparisonTable& table,
                                 Change change) {
    const bool slower = change == Change::slower;
    std::vector<std::string> items;
    for (std::size_t k = 0; k < page.routines.size(); ++k) {
        std::vector<double> sizes, ratios;
        const ComparisonCell* only = nullptr;
        int measured = 0;
        AmountForm form = AmountForm::percent;
        // Over every size, `measured` counts the cells that hold a measurement and `sizes` the
        // ones that changed in the asked direction; `only` is left at the last of those, which is
        // the one used when there is exactly one.
        for (const ComparisonRow& row : table.rows) {
            // A row with fewer cells than there are routines counts as not measured for the rest.
            if (k >= row.cells.size() || row.cells[k].change == Change::notMeasured) continue;
            ++measured;
            const ComparisonCell& c = row.cells[k];
            if (c.change != change) continue;
            sizes.push_back(row.size);
            ratios.push_back(c.ratio);
            only = &c;
            // One large change turns the whole item into factors: a faster ratio of 0.25 is judged
            // as 4, and if that calls for a factor, every amount of the routine is written as one.
            if (std::isfinite(c.ratio) && c.ratio > 0 &&
                page::formBySize(slower ? c.ratio : 1 / c.ratio) == AmountForm::factor)
                form = AmountForm::factor;
        }
        if (sizes.empty()) continue;
        std::string text = page.routines[k] + (slower ? ": slower at " : ": faster at ");
        // With 3 sizes measured and a change at 2 the item lists those two sizes; "all 3 sizes"
        // needs a change at every measured one, and more than one.
        text += static_cast<int>(sizes.size()) == measured && measured > 1
                    ? "all " + std::to_string(measured) + " sizes"
                    : countList(sizes) + " keys";
        // One size: its amount and interval; several: the span of their amounts.
        std::string amount, interval;
        // Only a single size carries an interval; across several sizes the span of amounts stands
        // alone and `interval` stays empty.
        if (sizes.size() == 1) {
            const page::Amount a = slower
                                       ? page::slowerBy(only->ratio, only->low, only->high, form)
                                       : page::fasterBy(only->ratio, only->low, only->high, form);
            amount = a.value;
            interval = page::inParentheses(a.interval);
        } else {
            amount = page::amountSpan(ratios, slower, form);
        }
        // Without an amount the item names only where the routine changed.
        if (!amount.empty()) {
            if (form == AmountForm::factor) {
                text += ", " + amount + (slower ? " as long" : " as fast") + interval;
            } else {
                text += ", by " + amount + interval;
            }
        }
        items.push_back(text + ".");
    }
    return items;
}

void ratioCell(std::string& out, const ComparisonCell& c) {
    // A cell without a measurement shows neither ratio nor interval.
    if (c.change == Change::notMeasured) {
        out += "<td><span class=\"verdict\">not measured</span></td>";
        return;
    }
    const bool changed = c.change == Change::slower || c.change == Change::faster;
    out += changed ? "<td class=\"changed\">" : "<td>";
    out += "<span class=\"ratio\">" + escapeMarkup(formatRatio(c.ratio)) + "</span>";
    // The mark appears after the ratio of a disturbed cell; the note above the table explains it
    // only when some cell carries it.
    if (c.disturbed) out += "<span class=\"mark\">\xE2\x80\xA0</span>";
    // The interval is written only when both of its ends are finite.
    if (std::isfinite(c.low) && std::isfinite(c.high))
        out += "<span class=\"range\">" + escapeMarkup(formatRatio(c.low)) + " \xE2\x80\x93 " +
               escapeMarkup(formatRatio(c.high)) + "</span>";
    // Any change other than slower or faster, not-measured aside, reads as "cannot tell".
    const char* verdict = c.change == Change::slower   ? "slower"
                          : c.change == Change::faster ? "faster"
                                                       : "cannot tell";
    out += "<span class=\"verdict\">";
    out += verdict;
    out += "</span></td>";
}

void comparison(std::string& out, const ComparisonPage& page, const ComparisonTable& table) {
    // table.run indexes page.runs, and the base is always run 0.
    const std::string base = runName(page, 0), later = runName(page, table.run);
    out += "<section>\n";
    element(out, "h2", later + " against " + base);
    element(out, "h3", "Slower (regressions)");
    const std::vector<std::string> slower = changes(page, table, Change::slower);
    if (slower.empty()) {
        element(out, "p", "No routine is slower at any size.");
    } else {
        page::list(out, slower);
    }
    element(out, "h3", "Faster (improvements)");
    const std::vector<std::string> faster = changes(page, table, Change::faster);
    if (faster.empty()) {
        element(out, "p", "No routine is faster at any size.");
    } else {
        page::list(out, faster);
    }
    // With no rows the lists still stand; the section is closed early without the table.
    if (table.rows.empty()) {
        out += "</section>\n";
        return;
    }
    out += "<div class=\"keep\">\n";
    element(out, "h3", "Each routine at each size");
    element(out, "p",
            "Each cell: " + later + "'s time \xC3\xB7 " + base +
                "'s, its 95 % interval under it, and what the test found; a change it tells "
                "from noise in bold.",
            " class=\"note\"");
    // The note on the mark is written only when at least one cell of the table is disturbed.
    bool dagger = false;
    for (const ComparisonRow& row : table.rows)
        for (const ComparisonCell& c : row.cells)
            dagger = dagger || c.disturbed;
    if (dagger)
        element(out, "p",
                "\xE2\x80\xA0 Other work on the machine interrupted batches behind that ratio, "
                "or its rounds' yardstick, in one run or both: those rounds are divided by "
                "their time on the processor, which waiting for it does not lengthen, and the "
                "wall time a user waits for may differ.",
                " class=\"note\"");
    out += "<div class=\"scroll\"><table>\n<thead><tr><th scope=\"col\">Keys</th>";
    for (const std::string& name : page.routines)
        out += "<th scope=\"col\">" + escapeMarkup(name) + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (const ComparisonRow& row : table.rows) {
        out += "<tr><th scope=\"row\">" + escapeMarkup(formatCount(row.size)) + "</th>";
        for (std::size_t k = 0; k < page.routines.size(); ++k) {
            // A short row is padded with empty cells, so that every row has a cell under each
            // routine's heading.
            if (k >= row.cells.size()) {
                out += "<td></td>";
                continue;
            }
            ratioCell(out, row.cells[k]);
        }
        out += "</tr>\n";
    }
    out += "</tbody></table></div>\n</div>\n</section>\n";
}

void method(std::string& out, const ComparisonPage& page) {
    // The section appears only when there is a yardstick or a test note to show.
    if (page.testNote.empty() && page.yardstick.empty()) return;
    out += "<section>\n";
    element(out, "h2", "How a change is told");
    if (!page.yardstick.empty()) element(out, "p", page.yardstick);
    if (!page.testNote.empty()) element(out, "p", page.testNote);
    out += "</section>\n";
}

}  // namespace

std::string comparisonHtml(const ComparisonPage& page) {
    std::string out;
    // The figures are the bulk of the page, so their sizes plus 32 KiB are reserved at once to
    // spare repeated growth of the string.
    out.reserve(page.figureRatio.size() + page.figureTimes.size() + 32 * 1024);
    // The sections come in the order below: warnings, figures, one comparison per later run, then
    // the runs and the method.
    page::open(out, page.title, page.subtitle);
    warnings(out, page);
    figures(out, page);
    for (const ComparisonTable& table : page.tables)
        comparison(out, page, table);
    runsTable(out, page);
    method(out, page);
    page::close(out, page.generator);
    return out;
}

std::vector<std::string> comparisonWarnings(const std::vector<ComparisonRun>& runs) {
    std::vector<std::string> found;
    // No runs means no base, and so no warnings either.
    if (runs.empty()) return found;
    const ComparisonRun& base = runs[0];
    // What differs from the base run, where both recorded it.
    const auto differs = [](const std::string& a, const std::string& b) {
        return !a.empty() && !b.empty() && a != b;
    };
    // Each later run is held against the base only; a field counts as differing just when both
    // runs recorded it.
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const ComparisonRun& r = runs[i];
        if (differs(r.processor, base.processor))
            found.push_back(r.label + " ran on another processor (" + r.processor + ") than " +
                            base.label + " (" + base.processor +
                            "): a change may be the machine's, not the code's.");
        if (differs(r.governor, base.governor))
            found.push_back(r.label + "'s frequency governor (" + r.governor + ") is not " +
                            base.label + "'s (" + base.governor +
                            "): the processor's speed was managed differently.");
        if (differs(r.version, base.version))
            found.push_back(r.label + " was measured by kestrova-batch " + r.version + ", " +
                            base.label + " by " + base.version +
                            ": the way of measuring may have changed between them.");
    }
    // These checks cover every run, the base included.
    for (const ComparisonRun& r : runs) {
        if (r.batches <= 1)
            found.push_back(r.label +
                            " measured one batch per point: there is no scatter to test against, "
                            "so no change in it can be told from noise. --careful measures "
                            "several.");
        // More than one rerun in ten: 13 reruns over 125 turns gives 130 > 125 and warns, while 12
        // gives 120 and does not.
        if (r.turns > 0 && r.reruns * 10 > r.turns)
            // A turn may run again up to 3 times, so the reruns are counted beside the turns,
            // never as a part of them: "231 of its 125 turns" would read as impossible.
            found.push_back(r.label + " needed " + formatCount(static_cast<double>(r.reruns)) +
                            " reruns over its " + formatCount(static_cast<double>(r.turns)) +
                            " turns (" + perHundred(r.reruns, r.turns) +
                            "), more than one in ten, because other work interrupted them: the "
                            "machine was busy, and its times are doubtful.");
    }
    return found;
}

}  // namespace kestrova
