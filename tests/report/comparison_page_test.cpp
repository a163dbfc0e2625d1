// The comparison page's words: each changed routine in one line, the warnings where runs should
// not be compared, the runs side by side and each ratio with its verdict.
#include <gtest/gtest.h>

#include <cmath>

#include "occurrences.h"
#include "report_page.h"
#include "sample_page.h"

using namespace kestrova;

namespace {

// Each case builds a page with one routine and two runs. It then checks the page's slower and
// faster lists. The cell for row i sits at 1000 * (i + 1) keys, so the three cells fall at 1,000,
// 2,000 and 3,000 keys.
TEST(Comparison, EachChangedRoutineIsOneLineOfWhereAndByHowMuch) {
    struct Case {
        const char* name;
        std::vector<ComparisonCell> cells;  // at 1,000, 2,000 and 3,000 keys
        // An empty string here means that direction's list must be replaced by its "No routine is
        // …" sentence.
        std::string slower, faster;         // the item, or empty for none
    };
    // This interval, 0.97 to 1.03, holds 1 and its verdict is cannotTell. It fills the sizes that
    // must stay out of every sentence.
    const ComparisonCell same{1.0, 0.97, 1.03, Change::cannotTell, false};
    // With no ratio and a notMeasured verdict, this size drops out of the count. That is why the
    // third case reads "all 2 sizes" and not three.
    const ComparisonCell gone{NAN, NAN, NAN, Change::notMeasured, false};
    // `to` holds the bytes that the expected sentences put between the two ends of a span.
    const std::string to = "\xE2\x80\x93";
    // A faster ratio is read turned over. In the third case, 0.9 and 0.8 give 1/0.9 = 1.11 and
    // 1/0.8 = 1.25, so "by 11–25 %". One size at 2.5 switches the whole sentence to factors,
    // 1.5–2.5 times. Faster at 0.4 (0.38 to 0.42) gives 2.5 times, and 1/0.42 and 1/0.38 round to
    // 2.4 and 2.6.
    const Case cases[] = {
        {"one size: its amount and interval",
         {same, {1.25, 1.2, 1.3, Change::slower, false}, same},
         "Merge Sort: slower at 2,000 keys, by 25 % (20" + to + "30 %).",
         ""},
        {"two of three: the sizes and the span",
         {{1.1, 1.05, 1.15, Change::slower, false}, same, {1.3, 1.2, 1.4, Change::slower, false}},
         "Merge Sort: slower at 1,000 and 3,000 keys, by 10" + to + "30 %.",
         ""},
        {"every size measured, one not measured",
         {gone, {0.8, 0.75, 0.85, Change::faster, false}, {0.9, 0.85, 0.95, Change::faster, false}},
         "",
         "Merge Sort: faster at all 2 sizes, by 11" + to + "25 %."},
        {"twice the time at one size: a factor at all",
         {{1.5, 1.4, 1.6, Change::slower, false}, {2.5, 2.3, 2.7, Change::slower, false}, same},
         "Merge Sort: slower at 1,000 and 2,000 keys, 1.5" + to + "2.5 times as long.",
         ""},
        {"slower at one size, faster at another",
         {{1.2, 1.1, 1.3, Change::slower, false}, same, {0.4, 0.38, 0.42, Change::faster, false}},
         "Merge Sort: slower at 1,000 keys, by 20 % (10" + to + "30 %).",
         "Merge Sort: faster at 3,000 keys, 2.5 times as fast (2.4" + to + "2.6 times)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComparisonPage page;
        page.title = "B against A";
        // Both runs share every field, with 9 batches and no turns or reruns. Only the table cells
        // differ from case to case.
        page.runs = {{"A", "", "", "", "", "", "", 9, 0, 0},
                     {"B", "", "", "", "", "", "", 9, 0, 0}};
        page.routines = {"Merge Sort"};
        ComparisonTable table;
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            table.rows.push_back({1000.0 * (i + 1), {c.cells[i]}});
        page.tables = {table};
        const std::string html = comparisonHtml(page);
        // An expected item must appear as a whole list entry between li tags, so a longer or
        // shorter sentence fails. Without an item, the matching "No routine is …" phrase must be
        // on the page.
        for (const auto& [item, none] : {std::make_pair(c.slower, "No routine is slower"),
                                         std::make_pair(c.faster, "No routine is faster")}) {
            if (item.empty()) {
                EXPECT_NE(html.find(none), std::string::npos) << none;
            } else {
                EXPECT_NE(html.find("<li>" + item + "</li>"), std::string::npos) << item;
            }
        }
    }
}

TEST(Comparison, WarnsWhereRunsShouldNotBeCompared) {
    // Each case copies this run as B. Fields not named by the case keep the base's values: 9
    // batches, 4,000 turns and 12 reruns.
    const ComparisonRun base = {"A",           "laptop", "Intel(R) Core(TM) i5",     "2026-12-01",
                                "performance", "0.3.0",  "kestrova-batch --careful", 9,
                                4000,          12};
    struct Case {
        const char* name;
        std::function<void(ComparisonRun&)> change;
        // Only each warning's start is fixed, matched as a prefix at position 0. The order is the
        // one comparisonWarnings returns.
        std::vector<std::string> starts;  // each warning's start
    };
    // Reruns are weighed against turns. 400 of 4,000 is exactly one in ten and gives no warning.
    // 401 of 4,000 is 10.025 per 100, shown as 10.0. 9,000 of 4,000 is 225.0 per 100.
    const Case cases[] = {
        {"alike but host, date and command",
         [](ComparisonRun& r) {
             // Host, date and command may differ with no warning at all.
             r.host = "desk";
             r.date = "2026-12-08";
             r.command += " --seed 1";
         },
         {}},
        {"another processor",
         [](ComparisonRun& r) { r.processor = "AMD Ryzen 5"; },
         {"B ran on another processor (AMD Ryzen 5) than A (Intel(R) Core(TM) i5)"}},
        {"another governor",
         [](ComparisonRun& r) { r.governor = "powersave"; },
         {"B's frequency governor (powersave) is not A's (performance)"}},
        {"another version",
         [](ComparisonRun& r) { r.version = "0.4.0"; },
         {"B was measured by kestrova-batch 0.4.0, A by 0.3.0"}},
        {"one batch per point",
         [](ComparisonRun& r) { r.batches = 1; },
         {"B measured one batch per point"}},
        {"reruns of a tenth exactly: still fine", [](ComparisonRun& r) { r.reruns = 400; }, {}},
        {"reruns past a tenth",
         [](ComparisonRun& r) { r.reruns = 401; },
         {"B needed 401 reruns over its 4,000 turns (10.0 per 100 turns), more than one in ten"}},
        // A turn runs again up to 3 times: more reruns than turns is possible, and must read so.
        {"more reruns than turns",
         [](ComparisonRun& r) { r.reruns = 9000; },
         {"B needed 9,000 reruns over its 4,000 turns (225.0 per 100 turns)"}},
        {"what one run did not record is not a difference",
         [](ComparisonRun& r) {
             // Empty text and zero turns count as not recorded. So these fields differ from the
             // base's yet raise no warning.
             r.processor.clear();
             r.governor.clear();
             r.version.clear();
             r.turns = 0;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComparisonRun later = base;
        // Relabelled so that every warning names B and not A.
        later.label = "B";
        c.change(later);
        const std::vector<std::string> found = comparisonWarnings({base, later});
        // Asserted before the loop, so that a missing warning stops the case instead of indexing
        // past `found`.
        ASSERT_EQ(found.size(), c.starts.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i].rfind(c.starts[i], 0), 0u) << found[i];
    }
    // The base run too: its own batches and reruns.
    ComparisonRun one = base;
    // With the base run at 0 batches and the usual run second, exactly one warning comes back. The
    // checks reach the first run as well as the second.
    one.batches = 0;
    EXPECT_EQ(comparisonWarnings({one, base}).size(), 1u);
}

TEST(Comparison, RunsSideBySideChangesListedAndEachRatioWithItsVerdict) {
    ComparisonPage page = sampleComparison();
    std::string html = comparisonHtml(page);
    // Warnings first: the governor, the version, the reruns the runs differ by.
    const std::size_t warnings = html.find("<h2>Before you compare</h2>");
    ASSERT_NE(warnings, std::string::npos);
    EXPECT_LT(warnings, html.find("<svg"));
    EXPECT_NE(html.find("<li>desk 2026-12-08&#39;s frequency governor (powersave)"), warnings);
    EXPECT_NE(
        html.find(
            "<li>desk 2026-12-08 needed 520 reruns over its 4,000 turns (13.0 per 100 turns)"),
        std::string::npos);
    // The runs as columns; rows that differ say so, the date does not.
    EXPECT_NE(html.find("<th scope=\"col\">laptop 2026-12-01 (base)</th><th scope=\"col\">desk "
                        "2026-12-08</th>"),
              std::string::npos);
    // A row whose runs differ carries a span of class "differs" after its header. The processor
    // and date rows close their header at once, so they carry no mark.
    EXPECT_NE(html.find("<th scope=\"row\">Frequency governor <span class=\"differs\">"),
              std::string::npos);
    EXPECT_NE(html.find("<th scope=\"row\">Processor</th>"), std::string::npos) << "the same";
    EXPECT_NE(html.find("<th scope=\"row\">Date</th>"), std::string::npos);
    EXPECT_NE(html.find("<td><code>kestrova-batch --careful --seed 42 --json new.json</code></td>"),
              std::string::npos);
    // Merge sort slower at every size, binary insertion sort faster; nothing else told apart.
    EXPECT_NE(html.find("<li>Merge Sort: slower at all 10 sizes, by 23\xE2\x80\x93"
                        "27 %.</li>"),
              std::string::npos);
    EXPECT_NE(html.find("<li>Binary Insertion Sort: faster at all 10 sizes, by 9.7\xE2\x80\x93"
                        "12.8 %.</li>"),
              std::string::npos);
    // Exactly one routine is listed in each direction.
    EXPECT_EQ(count(html, ": slower at "), 1);
    EXPECT_EQ(count(html, ": faster at "), 1);
    EXPECT_EQ(count(html, "<td class=\"changed\">"), 20);
    EXPECT_EQ(count(html, "<span class=\"verdict\">cannot tell</span>"), 30);
    EXPECT_EQ(count(html, "<span class=\"mark\">\xE2\x80\xA0</span>"), 1);
    EXPECT_NE(html.find("<th scope=\"col\">Quick Sort</th>"), std::string::npos);
    EXPECT_NE(html.find("<p>Each batch&#39;s time was divided by the fixed calibration turn"),
              std::string::npos);
    // The comparison page has two figures, and it opens on the ratio axis.
    EXPECT_EQ(count(html, "<svg"), 2);
    EXPECT_NE(html.find("<input class=\"toggle\" type=\"radio\" name=\"axis\" "
                        "id=\"axis-ratio\" checked>"),
              std::string::npos);

    // Nothing changed; no yardstick; labels that need escaping.
    for (ComparisonTable& t : page.tables)
        for (ComparisonRow& row : t.rows)
            for (ComparisonCell& c : row.cells)
                c.change = Change::cannotTell;
    page.tables[0].rows[0].cells[0].change = Change::notMeasured;
    page.yardstick.clear();
    page.runs[1].label = "<new> & \"improved\"";
    html = comparisonHtml(page);
    // With no changes, both lists give way to their sentences.
    EXPECT_NE(html.find("<p>No routine is slower at any size.</p>"), std::string::npos);
    EXPECT_NE(html.find("<p>No routine is faster at any size.</p>"), std::string::npos);
    // An empty yardstick switches the method note to times compared as measured.
    EXPECT_NE(html.find("<li>The times were compared as measured, without a routine both runs"),
              std::string::npos);
    EXPECT_NE(html.find("<span class=\"verdict\">not measured</span>"), std::string::npos);
    // The label is escaped in the heading, and the raw label appears nowhere on the page.
    EXPECT_NE(
        html.find("<h2>&lt;new&gt; &amp; &quot;improved&quot; against laptop 2026-12-01</h2>"),
        std::string::npos);
    EXPECT_EQ(html.find("<new>"), std::string::npos);
}

}  // namespace
