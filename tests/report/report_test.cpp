// The report page's words: the tables in readable units, the verdicts, the method, the command,
// the toggle, escaping, and nothing that would reach outside the file.
#include <gtest/gtest.h>

#include <cmath>

#include "occurrences.h"
#include "report_page.h"
#include "sample_page.h"

using namespace kestrova;

namespace {

TEST(Report, TablesReadInUnitsWithRangesAndTheFastestMarked) {
    const std::string html = reportHtml(samplePage(true, false));
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<th scope=\"col\">Merge Sort</th>"), std::string::npos);
    EXPECT_NE(html.find("<th scope=\"row\">10,000</th>"), std::string::npos);
    // 1,000 keys: Shell sort, 82.9 us (73.8 to 94.5 us), is the fastest there.
    EXPECT_NE(html.find("<td class=\"fastest\"><span class=\"median\">82.9 \xC2\xB5s</span>"
                        "<span class=\"range\">73.8 \xC2\xB5s \xE2\x80\x93 94.5 \xC2\xB5s</span>"
                        "</td>"),
              std::string::npos);
    EXPECT_EQ(count(html, "class=\"fastest\""), 10) << "one per size";
    EXPECT_EQ(count(html, "class=\"range\""), 50);
    EXPECT_EQ(html.find("Operation counts"), std::string::npos) << "no counts measured";
}

TEST(Report, CountsGetATableOfTheirOwn) {
    const std::string html = reportHtml(samplePage(false, true));
    EXPECT_NE(html.find("<h2>Operation counts</h2>"), std::string::npos);
    EXPECT_NE(html.find("<td>25,000,000</td>"), std::string::npos);
    EXPECT_EQ(count(html, "class=\"range\""), 0) << "one batch has no range";
}

TEST(Report, SaysWhatGrowsHowAndHowToRepeatIt) {
    const ReportPage page = samplePage(true, false);
    const std::string html = reportHtml(page);
    for (const std::string& v : page.verdicts)
        EXPECT_NE(html.find("<li>" + v + "</li>"), std::string::npos) << v;
    EXPECT_NE(html.find("<h3>Where routines cannot be told apart</h3>"), std::string::npos);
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
        page.linearFirst = linearFirst;
        const std::string html = reportHtml(page);
        EXPECT_NE(html.find(std::string("id=\"axis-log\"") + (linearFirst ? ">" : " checked>")),
                  std::string::npos);
        EXPECT_NE(html.find(std::string("id=\"axis-linear\"") + (linearFirst ? " checked>" : ">")),
                  std::string::npos);
        EXPECT_NE(html.find("id=\"axis-growth\">"), std::string::npos) << "never open first";
        EXPECT_EQ(count(html, "<svg"), 3);
        EXPECT_NE(html.find("@media print"), std::string::npos);
    }
}

TEST(Report, EachFigureIsNamedByItsCaptionAndAOneBatchRunSaysWhatAPointIs) {
    for (bool careful : {true, false}) {
        SCOPED_TRACE(careful);
        const std::string html = reportHtml(samplePage(careful, false));
        for (const char* view : {"log", "linear", "growth"}) {
            const std::string id = std::string("caption-") + view;
            EXPECT_EQ(count(html, "<svg aria-labelledby=\"" + id + "\""), 1) << view;
            EXPECT_EQ(count(html, "<figcaption id=\"" + id + "\">"), 1) << view;
        }
        EXPECT_NE(html.find("divided by n log n of its keys: a flat curve grows as n log n"),
                  std::string::npos);
        EXPECT_EQ(count(html, "Each point is a single batch"), careful ? 0 : 3);
    }
    // Without a growth figure, two buttons.
    ReportPage page = samplePage(true, false);
    page.figureGrowth.clear();
    EXPECT_EQ(reportHtml(page).find("id=\"axis-growth\""), std::string::npos);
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
    EXPECT_NE(html.find("<pre>kestrova-batch 0.2.0 (GCC 12.2.0, release build)\non Debian "
                        "GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64, Intel(R) Xeon(R) CPU "
                        "E5-2680 v4 @ 2.40GHz\nrun 2025-01-31 12:00\ncommand: kestrova-batch "
                        "--careful --seed 42 --report &#39;my run.html&#39;</pre>"),
              std::string::npos);
    // The footer closes the last section, so that print keeps it with the lines before it.
    EXPECT_NE(html.find("<footer>kestrova-batch 0.2.0</footer>\n</section>\n</main>"),
              std::string::npos);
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
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("<h1>&lt;script&gt;alert(1)&lt;/script&gt; &amp; more</h1>"),
              std::string::npos);
    EXPECT_NE(html.find(">a&lt;b</th>"), std::string::npos);
    EXPECT_NE(html.find("<dd>&quot;quoted&quot; &#39;host&#39;</dd>"), std::string::npos);
}

TEST(Report, NothingReachesOutsideTheFile) {
    const std::string html = reportHtml(samplePage(true, true));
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
