// The report page's words: the tables in readable units, which is faster and by how much, bold
// and marks where the program says, the verdicts, the method, the command, the toggle, escaping,
// and nothing that would reach outside the file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "markup.h"
#include "occurrences.h"
#include "report_page.h"
#include "sample_page.h"
#include "units.h"

using namespace kestrova;

namespace {

// In the figure test below, samplePage's first flag is called careful. With the second flag false,
// the page has no counts table.
TEST(Report, TablesReadInUnitsWithRanges) {
    const std::string html = reportHtml(samplePage(true, false));
    // The page must start with the doctype, since the check is a match at position 0.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<th scope=\"col\">Merge Sort</th>"), std::string::npos);
    EXPECT_NE(html.find("<th scope=\"row\">10,000</th>"), std::string::npos);
    // 1,000 keys: Shell sort, 82.9 us (73.8 to 94.5 us), faster than every other there.
    EXPECT_NE(html.find("<td class=\"fastest\"><span class=\"median\">82.9 \xC2\xB5s</span>"
                        "<span class=\"range\">73.8 \xC2\xB5s \xE2\x80\x93 94.5 \xC2\xB5s</span>"
                        "</td>"),
              std::string::npos);
    // Every time cell carries a range span, and the count of those spans is fixed at 50.
    EXPECT_EQ(count(html, "class=\"range\""), 50);
    EXPECT_EQ(html.find("Operation counts"), std::string::npos) << "no counts measured";
}

TEST(Report, BoldOnlyWhereTheProgramSaysFasterThanEveryOtherAndTheNoteSaysSo) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> flagged;  // row, routine
        bool differences;
        const char* note;  // what the table's note says of bold; empty: nothing
    };
    const Case cases[] = {
        // Merge sort is not the least median at 1,000 keys: bold follows the flag, not the time.
        {"flagged cells, one not the least",
         {{0, 3}, {5, 2}},
         true,
         "Bold: faster than every other routine at that size, by the test under"},
        {"flagged without the section",
         {{1, 2}},
         false,
         "Bold: faster than every other routine at that size, by a test over the batches."},
        {"tested, none faster than every other",
         {},
         true,
         "No routine is faster than every other at any size"},
        {"nothing tested, nothing flagged: no bold, no word of it", {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportPage page = samplePage(true, false);
        // Every flag is cleared first, so that only a case's own cells are bold.
        for (ReportRow& row : page.rows)
            for (ReportTime& t : row.times)
                t.fastest = false;
        // Each pair names a row index and a routine index into that row's times.
        for (const auto& [row, routine] : c.flagged)
            page.rows[row].times[routine].fastest = true;
        // Clearing the differences removes that section. The bold note then credits "a test over
        // the batches" rather than the test under its heading.
        if (!c.differences) page.differences.clear();
        const std::string html = reportHtml(page);
        // The number of bold cells equals the number of flags, even where a flagged median is not
        // the least at its size.
        EXPECT_EQ(count(html, "<td class=\"fastest\">"), static_cast<int>(c.flagged.size()));
        for (const auto& [row, routine] : c.flagged) {
            // The expected cell uses the same formatting and escaping as the page, so the check
            // does not depend on the sample's numbers.
            const std::string cell =
                "<td class=\"fastest\"><span class=\"median\">" +
                escapeMarkup(formatSeconds(page.rows[row].times[routine].median)) + "</span>";
            EXPECT_NE(html.find(cell), std::string::npos) << cell;
        }
        // A note is expected only when its first character is not the terminator, that is, when it
        // is not empty.
        if (*c.note) {
            EXPECT_NE(html.find(std::string("<p class=\"note\">") + c.note), std::string::npos);
        } else {
            // With no note, no sentence about bold may appear anywhere on the page.
            EXPECT_EQ(html.find("<p class=\"note\">Bold"), std::string::npos);
            EXPECT_EQ(html.find("in bold"), std::string::npos);
        }
    }
}

TEST(Report, ADisturbedPointIsMarkedInTheTableAndTheMarkExplained) {
    ReportPage page = samplePage(true, false);
    std::string html = reportHtml(page);
    const std::string dagger = "\xE2\x80\xA0";
    // Exactly one mark is on the page.
    EXPECT_EQ(count(html, "<span class=\"mark\">" + dagger + "</span>"), 1);
    // Right after the disturbed median: Merge Sort at 4,000 keys.
    EXPECT_NE(html.find(escapeMarkup(formatSeconds(page.rows[3].times[3].median)) +
                        "</span><span class=\"mark\">"),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"note\">" + dagger + " Other work on the machine interrupted"),
              std::string::npos);
    // Clearing the only disturbed flag removes both the mark and its note.
    page.rows[3].times[3].disturbed = false;
    html = reportHtml(page);
    EXPECT_EQ(html.find(dagger), std::string::npos) << "no mark, no note";
}

// The fields of each difference are: the size, the first and second routine indices, which is
// faster, the ratio first ÷ second, and its interval.
TEST(Report, EachDifferenceReadsAsASentenceWithItsAmountAndInterval) {
    const std::vector<std::string> routines = {"Insertion Sort", "Shell Sort", "Merge Sort",
                                               "Quick Sort"};
    struct Case {
        const char* name;
        ReportDifference d;
        std::string sentence;
    };
    // `to`, `minus` and `x` hold the bytes the sentences use where those names say.
    const std::string to = "\xE2\x80\x93", minus = "\xE2\x88\x92", x = "\xC3\x97";
    // The percent is how much longer the slower routine takes. In the first case, 1/0.88 = 1.136
    // gives 14 %, and the bounds 1/0.91 and 1/0.85 give 10 and 18. In the second case, 1.25 at
    // Faster::second is read as it stands: 25 %. Below ten times the factor keeps one decimal. At
    // ten times and over, 1/0.11 = 9.09 shows as 9.
    const Case cases[] = {
        {"the first faster, in percent",
         {1000, 3, 2, Faster::first, 0.88, 0.85, 0.91},
         "Quick Sort is faster than Merge Sort by 14 % (10" + to + "18 %)"},
        {"the second faster: the ratio turned over",
         {1000, 2, 3, Faster::second, 1.25, 1.2, 1.3},
         "Quick Sort is faster than Merge Sort by 25 % (20" + to + "30 %)"},
        {"under half the time: times as fast",
         {1000, 1, 0, Faster::first, 0.4, 0.38, 0.42},
         "Shell Sort is 2.5 times as fast as Insertion Sort (2.4" + to + "2.6 times)"},
        {"ten times and more: whole numbers",
         {1000, 1, 0, Faster::first, 0.1, 0.09, 0.11},
         "Shell Sort is 10 times as fast as Insertion Sort (9" + to + "11 times)"},
        {"under one percent: two decimals",
         {1000, 3, 2, Faster::first, 0.995, 0.99, 0.999},
         "Quick Sort is faster than Merge Sort by 0.50 % (0.10" + to + "1.01 %)"},
        {"an interval past 0: no dash that reads as a minus",
         {1000, 3, 2, Faster::first, 0.97, 0.94, 1.01},
         "Quick Sort is faster than Merge Sort by 3.1 % (" + minus + "1.0 to 6.4 %)"},
        {"faster without numbers",
         {1000, 3, 2, Faster::first, NAN, NAN, NAN},
         "Quick Sort is faster than Merge Sort"},
        {"cannot be told apart, with the interval",
         {1000, 2, 3, Faster::neither, 1, 0.97, 1.04},
         "Merge Sort and Quick Sort cannot be told apart (Merge Sort \xC3\xB7 Quick Sort: " + x +
             "0.97 to " + x + "1.04)"},
        {"cannot be told apart, no numbers",
         {1000, 2, 3, Faster::neither, NAN, NAN, NAN},
         "Merge Sort and Quick Sort cannot be told apart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sentence is checked whole, so no wording around it may differ.
        EXPECT_EQ(differenceSentence(c.d, routines), c.sentence);
    }
}

TEST(Report, WhichIsFasterGroupsItsSentencesBySizeEscapedAndSaysHowItDecides) {
    ReportPage page = samplePage(true, false);
    page.routines[3] = "Merge <Sort> & co";
    // The indices refer to the sample's routines. Index 3 is the renamed one. Each pair's sentence
    // must come out under its size's heading.
    page.differences = {{2000, 3, 4, Faster::second, 1.8, 1.7, 1.9},
                        {1000, 3, 4, Faster::neither, 1.02, 0.98, 1.06},
                        {2000, 2, 3, Faster::first, 0.2, 0.19, 0.21}};
    const std::string html = reportHtml(page);
    const std::size_t section = html.find("<h2>Which is faster</h2>");
    ASSERT_NE(section, std::string::npos);
    // In the order the sizes first come, each pair of a size under it.
    const std::size_t two = html.find("<dt>2,000 keys</dt>", section),
                      one = html.find("<dt>1,000 keys</dt>", section);
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(one, std::string::npos);
    EXPECT_LT(two, one);
    // In the first sentence, 1.8 at Faster::second gives 80 %. In the second, 1/0.2 = 5 stays
    // under ten times, so it shows as "5.0".
    const std::string first = "<li>Quick Sort is faster than Merge &lt;Sort&gt; &amp; co by 80 %";
    const std::string second = "<li>Shell Sort is 5.0 times as fast as Merge &lt;Sort&gt; &amp; co";
    EXPECT_LT(two, html.find(first));
    EXPECT_LT(html.find(first), html.find(second));
    EXPECT_LT(html.find(second), one);
    EXPECT_NE(html.find("<li>Merge &lt;Sort&gt; &amp; co and Quick Sort cannot be told apart ("),
              one);
    // The raw name appears nowhere, only its escaped form.
    EXPECT_EQ(html.find("<Sort>"), std::string::npos);
    // The least difference per routine, skipping one without a number; how the test decides.
    EXPECT_NE(html.find("<li>Insertion Sort: can tell apart times 2.1 % apart.</li>"),
              std::string::npos);
    EXPECT_EQ(html.find("Merge &lt;Sort&gt; &amp; co: can tell"), std::string::npos);
    EXPECT_NE(html.find("<h3>How the test decides</h3>\n<p>Each sentence compares two routines "
                        "at one size by their 9 batches each. A two-sided Mann"),
              std::string::npos);
    EXPECT_NE(html.find("Holm"), std::string::npos);
    EXPECT_NE(html.find("Hodges"), std::string::npos);
    // Nothing compared: no section.
    page.differences.clear();
    page.resolution.clear();
    EXPECT_EQ(reportHtml(page).find("Which is faster</h2>"), std::string::npos);
}

TEST(Report, CountsGetATableOfTheirOwn) {
    const std::string html = reportHtml(samplePage(false, true));
    EXPECT_NE(html.find("<h2>Operation counts</h2>"), std::string::npos);
    // The counts are written with thousands separators.
    EXPECT_NE(html.find("<td>25,000,000</td>"), std::string::npos);
    EXPECT_EQ(count(html, "class=\"range\""), 0) << "one batch has no range";
}

TEST(Report, SaysWhatGrowsHowAndHowToRepeatIt) {
    const ReportPage page = samplePage(true, false);
    const std::string html = reportHtml(page);
    for (const std::string& v : page.verdicts)
        EXPECT_NE(html.find("<li>" + v + "</li>"), std::string::npos) << v;
    EXPECT_NE(html.find("<h3>Where routines cannot be told apart</h3>"), std::string::npos);
    // The seed is listed in the method, and the command is shown with its single quotes escaped.
    EXPECT_NE(html.find("<dt>Seed</dt>\n<dd>42</dd>"), std::string::npos);
    EXPECT_NE(
        html.find("<pre><code>kestrova-batch --careful --seed 42 --report &#39;my run.html&#39;"
                  "</code></pre>"),
        std::string::npos);
    EXPECT_NE(html.find("<h2>How to read these numbers</h2>"), std::string::npos);
    EXPECT_NE(html.find("median of 9 batches"), std::string::npos);
}

TEST(Report, TheToggleOpensOnTheAxisAsked) {
    for (bool linearFirst : {false, true}) {
        SCOPED_TRACE(linearFirst);
        ReportPage page = samplePage(true, false);
        // linearFirst picks which of the log and linear inputs starts checked. Growth and ratio
        // never start checked.
        page.linearFirst = linearFirst;
        const std::string html = reportHtml(page);
        EXPECT_NE(html.find(std::string("id=\"axis-log\"") + (linearFirst ? ">" : " checked>")),
                  std::string::npos);
        EXPECT_NE(html.find(std::string("id=\"axis-linear\"") + (linearFirst ? " checked>" : ">")),
                  std::string::npos);
        EXPECT_NE(html.find("id=\"axis-growth\">"), std::string::npos) << "never open first";
        EXPECT_NE(html.find("id=\"axis-ratio\">"), std::string::npos) << "never open first";
        // The page has four figures, and it carries a print stylesheet.
        EXPECT_EQ(count(html, "<svg"), 4);
        EXPECT_NE(html.find("@media print"), std::string::npos);
    }
}

TEST(Report, EachFigureIsNamedByItsCaptionAndAOneBatchRunSaysWhatAPointIs) {
    for (bool careful : {true, false}) {
        SCOPED_TRACE(careful);
        const std::string html = reportHtml(samplePage(careful, false));
        for (const char* view : {"log", "linear", "growth", "ratio"}) {
            // Only the careful page has a ratio figure, so that view is skipped for the page that
            // is not careful.
            if (!careful && std::string(view) == "ratio") continue;
            const std::string id = std::string("caption-") + view;
            // Each figure is named by exactly one caption, through a matching id.
            EXPECT_EQ(count(html, "<svg aria-labelledby=\"" + id + "\""), 1) << view;
            EXPECT_EQ(count(html, "<figcaption id=\"" + id + "\">"), 1) << view;
        }
        EXPECT_NE(html.find("divided by n log n of its keys: a flat curve grows as n log n"),
                  std::string::npos);
        // The single-batch sentence appears three times on the page that is not careful, and never
        // on the careful one.
        EXPECT_EQ(count(html, "Each point is a single batch"), careful ? 0 : 3);
    }
    // The ratio view: its own button and its whole caption, and the rule that shows it alone.
    const std::string html = reportHtml(samplePage(true, false));
    EXPECT_NE(
        html.find("<label class=\"axis last\" for=\"axis-ratio\">Ratio to Quick Sort</label>"),
        std::string::npos);
    EXPECT_NE(html.find("<figcaption id=\"caption-ratio\">Each routine&#39;s time divided by "
                        "Quick Sort&#39;s at the same size, with its 95 % interval</figcaption>"),
              std::string::npos);
    // This CSS rule hides every other figure while the ratio input is checked.
    EXPECT_NE(html.find("#axis-ratio:checked ~ .figures figure:not(.ratio)"), std::string::npos);
    // Without a growth figure, two buttons.
    ReportPage page = samplePage(true, false);
    // Without a growth figure, the growth button is gone as well.
    page.figureGrowth.clear();
    EXPECT_EQ(reportHtml(page).find("id=\"axis-growth\""), std::string::npos);
    // What the marks mean closes every caption, the ratio view's too.
    page = samplePage(true, true);
    page.figureNote = "Dashed lines: the keys that fill each data cache.";
    const std::string noted = reportHtml(page);
    // The figure note closes all four captions. On the ratio caption it follows the interval
    // sentence.
    EXPECT_EQ(count(noted, " Dashed lines: the keys that fill each data cache.</figcaption>"), 4);
    EXPECT_NE(noted.find("with its 95 % interval. Dashed lines:"), std::string::npos);
}

TEST(Report, SaysWhatEachRoutineDoesWhatTheVerdictsMeanAndHowToCiteTheRun) {
    ReportPage page = samplePage(true, false);
    std::string html = reportHtml(page);
    EXPECT_NE(html.find("<h2>About the routines</h2>"), std::string::npos);
    EXPECT_NE(html.find("<strong>Shell Sort.</strong> Runs insertion passes with the gaps 1093, "
                        "364, 121, 40, 13, 4 and 1"),
              std::string::npos);
    EXPECT_NE(html.find("<dt>below n</dt>"), std::string::npos);
    EXPECT_NE(html.find("<h2>Cite as</h2>"), std::string::npos);
    // The citation block lists, one per line: the version and build, then the system and
    // processor, then the run time, then the command with its quotes escaped.
    EXPECT_NE(html.find("<pre>kestrova-batch 0.2.0 (GCC 12.2.0, release build)\non Debian "
                        "GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64, Intel(R) Xeon(R) CPU "
                        "E5-2680 v4 @ 2.40GHz\nrun 2025-01-31 12:00\ncommand: kestrova-batch "
                        "--careful --seed 42 --report &#39;my run.html&#39;</pre>"),
              std::string::npos);
    // The footer closes the last section, so that print keeps it with the lines before it.
    EXPECT_NE(html.find("<footer>kestrova-batch 0.2.0</footer>\n</section>\n</main>"),
              std::string::npos);
    // A plug-in by its path and hash, and the run's load, in the block and in its BibTeX entry.
    const std::string hash(64, 'e');
    page.citation.plugins = {{"heapSort", "./libheap_sort.so", hash}};
    page.citation.load = "other work disturbed 2 of 50 points (3.0 % of the measured time)";
    html = reportHtml(page);
    // The load line comes before the plug-in line, and both come before the command.
    EXPECT_NE(html.find("\nother work disturbed 2 of 50 points (3.0 % of the measured time)\n"
                        "plug-in heapSort: ./libheap_sort.so, SHA-256 " +
                        hash + "\ncommand: "),
              std::string::npos);
    EXPECT_NE(html.find("<pre><code>@misc{"), std::string::npos);
    // In the BibTeX entry the underscore in the path is escaped with a backslash.
    EXPECT_NE(html.find("libheap\\_sort.so, SHA-256 " + hash), std::string::npos);
    // An empty citation and no routine notes remove both of their sections.
    page.citation = {};
    page.routineNotes.clear();
    html = reportHtml(page);
    EXPECT_EQ(html.find("Cite as"), std::string::npos);
    EXPECT_EQ(html.find("About the routines"), std::string::npos);
}

TEST(Report, TextIsEscaped) {
    ReportPage page = samplePage(false, false);
    page.title = "<script>alert(1)</script> & more";
    page.routines[0] = "a<b";
    page.method.push_back({"Host", "\"quoted\" 'host'"});
    const std::string html = reportHtml(page);
    // The title's script tag must not survive anywhere on the page.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("<h1>&lt;script&gt;alert(1)&lt;/script&gt; &amp; more</h1>"),
              std::string::npos);
    EXPECT_NE(html.find(">a&lt;b</th>"), std::string::npos);
    EXPECT_NE(html.find("<dd>&quot;quoted&quot; &#39;host&#39;</dd>"), std::string::npos);
}

TEST(Report, NothingReachesOutsideTheFile) {
    // Both kinds of page are checked: the fullest report and the sample comparison. None may hold
    // a word that would load or link anything outside the page.
    for (const std::string& html :
         {reportHtml(samplePage(true, true)), comparisonHtml(sampleComparison())})
        for (const char* word : {"http:", "https:", "url(", " src=", "<link", "<script", "@import",
                                 "<iframe", "<object", "<embed", "xlink:href", " href="}) {
            EXPECT_EQ(html.find(word), std::string::npos) << word;
        }
}

TEST(Report, ACarefulDefaultRunStaysSmall) {
    // Not a timing: the size goal holds by construction, and this shows it does.
    EXPECT_LT(reportHtml(samplePage(true, true)).size(), 300u * 1024);
}

}  // namespace
