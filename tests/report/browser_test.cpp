// The report in a real browser: headless Chromium draws the figure, the toggle shows the axis
// asked for, no request leaves the file, axe-core finds nothing to fix, html-validate no error,
// and the printed page keeps each heading with what follows it. Skipped only where Chromium (or
// the test tools from package.json, or pdftotext) is not installed, which the skip says.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <sstream>

#include "chromium.h"
#include "figure.h"
#include "report_page.h"
#include "sample_page.h"

using namespace kestrova;
using browser::BrowserRun;
namespace fs = std::filesystem;

namespace {

// Pixels of a screenshot near a colour.
int pixelsNear(const fs::path& png, Colour colour, double distance = 0.12) {
    // Loads the screenshot as a cairo image surface. A file that cannot be read yields a surface
    // with an error status, so the scan is skipped and the count stays 0. The surface is destroyed
    // below either way.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    int count = 0;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // cairo needs a flush before its pixel data is read directly, so that any pending drawing
        // has reached memory.
        cairo_surface_flush(surface);
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        // Rows may be padded past 4 * w bytes, so each row is found through the stride and never
        // through the width.
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t p;
                // Each pixel is one native-endian 32-bit word with red in bits 16 to 23, green in
                // 8 to 15 and blue in 0 to 7. The top byte is never read. memcpy reads it without
                // depending on the buffer's alignment.
                std::memcpy(&p, data + y * stride + 4 * x, 4);
                const double r = ((p >> 16) & 255) / 255.0, g = ((p >> 8) & 255) / 255.0,
                             b = (p & 255) / 255.0;
                // A pixel counts only when all three channels lie within `distance` of the colour.
                // With the default 0.12 and pure red {1, 0, 0}, a pixel needs r above 0.88 and g
                // and b below 0.12. Each comparison adds as 0 or 1.
                count += std::fabs(r - colour.r) < distance && std::fabs(g - colour.g) < distance &&
                         std::fabs(b - colour.b) < distance;
            }
        }
    }
    cairo_surface_destroy(surface);
    return count;
}

// GTEST_SKIP in SetUp skips the test body too, so every TEST_F below runs only where findChromium
// found a browser.
class Browser : public testing::Test {
protected:
    void SetUp() override {
        chromium_ = browser::findChromium();
        if (chromium_.empty()) GTEST_SKIP() << "Chromium is not installed";
    }
    // The browser executable's path, handed to every BrowserRun call in the tests. It is never
    // empty inside a test body, because an empty one skips the test.
    std::string chromium_;
};

// At 1280x1000, each of the first five series colours must cover more than 150 pixels. This shows
// that every routine's line was drawn, not just some figure.
TEST_F(Browser, DrawsTheFigureWithEveryRoutinesColour) {
    BrowserRun run;
    ASSERT_TRUE(run.open(chromium_, reportHtml(samplePage(true, false)), 1280, 1000));
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(pixelsNear(run.screenshot(), seriesColour(k)), 150);
    }
}

// Each figure is replaced by a solid rectangle of one pure colour. The share of red and blue on
// screen then tells which figure is showing without reading any SVG.
TEST_F(Browser, TheToggleShowsTheAxisItOpensOn) {
    const Colour red{1, 0, 0}, blue{0, 0, 1};
    for (bool linearFirst : {false, true}) {
        SCOPED_TRACE(linearFirst);
        // Stand-ins for the two figures that tell at a glance which one is shown.
        ReportPage page = samplePage(true, false);
        page.figureLog =
            "<svg viewBox=\"0 0 100 50\"><rect width=\"100\" height=\"50\" "
            "fill=\"#ff0000\"/></svg>";
        page.figureLinear =
            "<svg viewBox=\"0 0 100 50\"><rect width=\"100\" height=\"50\" "
            "fill=\"#0000ff\"/></svg>";
        page.linearFirst = linearFirst;
        BrowserRun run;
        ASSERT_TRUE(run.open(chromium_, reportHtml(page), 1000, 800));
        const int reds = pixelsNear(run.screenshot(), red),
                  blues = pixelsNear(run.screenshot(), blue);
        // In the 1000x800 viewport, 100000 pixels is an eighth of the screen. When linearFirst is
        // true, more than 100000 pixels must be blue and none red; when it is false, the other way
        // round. A hidden figure must not show a single pixel.
        EXPECT_GT(linearFirst ? blues : reds, 100000);
        EXPECT_EQ(linearFirst ? reds : blues, 0);
    }
}

TEST_F(Browser, EachOfTheFourViewsShowsAloneWhenItsButtonIsChosen) {
    // Stand-ins in a colour each; the page opened with each view's radio input checked in turn.
    const struct {
        const char* id;
        Colour colour;
        // A pointer to member picks which of the page's four figure strings gets each view's
        // rectangle, so one loop fills all four.
        std::string ReportPage::*figure;
    } views[] = {{"log", {1, 0, 0}, &ReportPage::figureLog},
                 {"linear", {0, 0, 1}, &ReportPage::figureLinear},
                 {"growth", {0, 1, 0}, &ReportPage::figureGrowth},
                 {"ratio", {1, 0, 1}, &ReportPage::figureRatio}};
    ReportPage page = samplePage(true, false);
    for (const auto& v : views) {
        // Each channel is 0 or 1, so `* 255` prints 00 or ff; magenta {1, 0, 1} becomes fill
        // "#ff00ff". The markup is about 80 characters, and snprintf cuts anything longer at
        // sizeof svg.
        char svg[200];
        std::snprintf(svg, sizeof svg,
                      "<svg viewBox=\"0 0 100 50\"><rect width=\"100\" height=\"50\" "
                      "fill=\"#%02x%02x%02x\"/></svg>",
                      static_cast<int>(v.colour.r * 255), static_cast<int>(v.colour.g * 255),
                      static_cast<int>(v.colour.b * 255));
        page.*v.figure = svg;
    }
    const std::string html = reportHtml(page);
    for (const auto& chosen : views) {
        SCOPED_TRACE(chosen.id);
        // Each view works on a fresh copy of the page, so the previous view's change to the
        // checked input does not carry over.
        std::string opened = html;
        const std::size_t checked = opened.find(" checked>");
        ASSERT_NE(checked, std::string::npos);
        // Erasing 8 characters at the match removes " checked" and leaves its ">". Only the first
        // " checked>" in the page is touched.
        opened.erase(checked, 8);
        const std::string input = "id=\"axis-" + std::string(chosen.id) + "\"";
        // The attribute goes right after the closing quote of the chosen input's id. For the
        // growth view this gives id="axis-growth" checked.
        opened.insert(opened.find(input) + input.size(), " checked");
        BrowserRun run;
        ASSERT_TRUE(run.open(chromium_, opened, 1000, 800));
        for (const auto& v : views) {
            const int shown = pixelsNear(run.screenshot(), v.colour);
            // The views have no equality of their own, so the chosen one is recognised by its
            // address in the array.
            if (&v == &chosen) {
                EXPECT_GT(shown, 100000) << v.id;
            } else {
                EXPECT_EQ(shown, 0) << v.id;
            }
        }
    }
}

TEST_F(Browser, NoRequestLeavesTheFile) {
    // The check itself first: a page that asks for an image elsewhere is caught.
    {
        BrowserRun run;
        // The check is tested first. The .invalid top-level domain is reserved and never resolves,
        // yet the attempt must still be listed as a request. The page must report exactly that one
        // URL.
        ASSERT_TRUE(run.open(chromium_,
                             "<!DOCTYPE html><p>x</p><img src=\"http://example.invalid/a.png\">",
                             400, 300));
        EXPECT_EQ(run.pageRequests(), std::vector<std::string>{"http://example.invalid/a.png"});
    }
    BrowserRun run;
    // The careful page with counts holds the most content, and it must not ask for anything
    // outside the file.
    ASSERT_TRUE(run.open(chromium_, reportHtml(samplePage(true, true)), 1280, 1000));
    EXPECT_EQ(run.pageRequests(), std::vector<std::string>{});
}

// A viewer that lacks the figure's face: fontconfig offers Chromium DejaVu Sans alone, which is
// wider than Liberation Sans.
constexpr const char* dejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// A text's bounding box in CSS pixels, measured from the SVG's top-left corner as
// getBoundingClientRect reports it.
struct TextBox {
    std::string text;
    double left, top, right, bottom;
};

// The SVG without its measured text widths (every ` textLength="..."`), as a viewer that
// ignored them would lay it out.
std::string withoutTextLengths(std::string svg) {
    const std::string attribute = " textLength=\"";
    // The loop searches from the start each time, until no attribute is left. The erase runs from
    // the attribute's leading space through its closing quote, so `<text x="5" textLength="42.5">`
    // becomes `<text x="5">`. A missing closing quote erases to the end of the string.
    for (std::size_t at; (at = svg.find(attribute)) != std::string::npos;) {
        const std::size_t end = svg.find('"', at + attribute.size());
        svg.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return svg;
}

// Every <text> of the page's figure, as the browser set it, from the figure's top-left corner.
std::vector<TextBox> textBoxes(const std::string& chromium, const std::string& svg) {
    // Anything before "<svg" is dropped, such as an XML prolog. With body margin 0 the figure sits
    // at the page origin. The script writes the boxes into the pre element as JSON, in document
    // order.
    const std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body{margin:0}</style>"
        "</head><body>" +
        svg.substr(svg.find("<svg")) +
        "<pre id=\"boxes\"></pre><script>"
        "const svg = document.querySelector('svg'), at = svg.getBoundingClientRect();"
        "const boxes = [...svg.querySelectorAll('text')].map(t => {"
        "  const r = t.getBoundingClientRect();"
        "  return [t.textContent, r.left - at.left, r.top - at.top, r.right - at.left,"
        "          r.bottom - at.top]; });"
        "document.getElementById('boxes').textContent = JSON.stringify(boxes);"
        "</script></body></html>";
    BrowserRun run;
    // The browser is limited to the DejaVu folder, so the text is set in a face other than the one
    // its widths were measured for.
    run.onlyFonts(dejaVuFolder);
    std::string dom = run.dom(chromium, html);
    // Sixteen is the length of `<pre id="boxes">`, so the JSON starts right after that tag.
    const std::size_t from = dom.find("<pre id=\"boxes\">"), to = dom.find("</pre>");
    std::vector<TextBox> boxes;
    if (from == std::string::npos || to == std::string::npos) {
        ADD_FAILURE() << "no text boxes in the page";
        return boxes;
    }
    std::string json = dom.substr(from + 16, to - from - 16);
    // The dumped DOM escapes the pre element's text. &amp; is decoded last, so "&amp;lt;" ends as
    // "&lt;" and not "<".
    for (const auto& [entity, text] :
         {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = json.find(entity)) != std::string::npos;)
            json.replace(at, entity.size(), text);
    }
    // Each entry is [text, left, top, right, bottom], the order the script writes them in.
    for (const auto& b : nlohmann::json::parse(json))
        boxes.push_back({b[0].get<std::string>(), b[1].get<double>(), b[2].get<double>(),
                         b[3].get<double>(), b[4].get<double>()});
    return boxes;
}

TEST_F(Browser, FigureTextKeepsItsMeasuredWidthInsideTheFigureInAViewerWithAnotherFace) {
    if (!fs::exists(fs::path(dejaVuFolder) / "DejaVuSans.ttf"))
        GTEST_SKIP() << "DejaVu Sans is not installed (Debian: fonts-dejavu-core)";
    struct Case {
        const char* name;
        FigureStyle style;
        int w, h;
    };
    const Case cases[] = {
        {"screen", FigureStyle::screen, 1200, 750},
        {"screen, small", FigureStyle::screen, 400, 250},
        {"slide", FigureStyle::slide, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FigureData data = sampleFigure();
        data.style = c.style;
        const FigureLayout layout = layoutFigure(data, c.w, c.h);
        const std::string svg = svgDocument(layout, data.title, true);
        // The TextPrims are taken in layout order. The pairing by index below expects the SVG to
        // hold its <text> elements in that same order, since querySelectorAll returns them in
        // document order.
        std::vector<const TextPrim*> texts;
        for (const Primitive& p : layout.items)
            if (const TextPrim* t = std::get_if<TextPrim>(&p)) texts.push_back(t);
        const std::vector<TextBox> boxes = textBoxes(chromium_, svg);
        ASSERT_EQ(boxes.size(), texts.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const TextBox& b = boxes[i];
            EXPECT_EQ(b.text, texts[i]->text);
            // Vertical text runs up the page, so its measured width shows as the box's height.
            const double along = texts[i]->vertical ? b.bottom - b.top : b.right - b.left;
            // The width must stay within 1 px of the one measured at layout time, even though the
            // browser uses another face. The box must also stay inside the figure, with half a
            // pixel of slack for rounding.
            EXPECT_NEAR(along, texts[i]->width, 1.0) << b.text;
            EXPECT_TRUE(b.left >= -0.5 && b.top >= -0.5 && b.right <= c.w + 0.5 &&
                        b.bottom <= c.h + 0.5)
                << "\"" << b.text << "\" at " << b.left << "," << b.top << " to " << b.right << ","
                << b.bottom << " leaves the " << c.w << "x" << c.h << " figure";
        }
        // The check of the check runs once only, for the 1200x750 screen case.
        if (c.style != FigureStyle::screen || c.w != 1200) continue;
        // The check itself: without the measured widths the same viewer sets the legend past
        // the figure's right edge.
        const std::string loose = withoutTextLengths(svg);
        double right = 0;
        for (const TextBox& b : textBoxes(chromium_, loose))
            right = std::fmax(right, b.right);
        // If the rightmost box without textLength does not pass the figure's width, the face in
        // use was not DejaVu Sans, and the passes above would prove nothing.
        EXPECT_GT(right, c.w) << "DejaVu Sans was not the face the browser used";
    }
}

// The folder of the npm-installed report tools, given to this test by the build through
// KESTROVA_REPORT_TOOLS.
const fs::path tools = KESTROVA_REPORT_TOOLS;

// axe-core's violations on `html` as "rule (impact): where" lines, after it ran in Chromium.
std::vector<std::string> axeViolations(const std::string& chromium, const std::string& html) {
    // The probe goes in before the last </body>, so axe runs on the whole page. Its result is
    // written into a pre element that a DOM dump can read back. Each violation becomes "id
    // (impact): selectors".
    const std::string axe = browser::readFile(tools / "axe-core" / "axe.min.js");
    const std::string probe =
        "<script>" + axe +
        "</script><script>axe.run(document).then(r => { const p = "
        "document.createElement('pre'); p.id = 'axe-result'; p.textContent = "
        "JSON.stringify(r.violations.map(v => v.id + ' (' + v.impact + '): ' + "
        "v.nodes.map(n => n.target.join(' ')).join(', '))); document.body.appendChild(p); "
        "});</script>";
    std::string page = html;
    page.insert(page.rfind("</body>"), probe);
    BrowserRun run;
    // axe works asynchronously: the page's virtual time runs on until it is done.
    const std::string dom = run.dom(chromium, page, {"--virtual-time-budget=30000"});
    const std::size_t from = dom.find("<pre id=\"axe-result\">");
    if (from == std::string::npos) {
        ADD_FAILURE() << "axe did not finish";
        return {};
    }
    // Twenty-one is the length of `<pre id="axe-result">`.
    const std::size_t start = from + 21;
    std::string json = dom.substr(start, dom.find("</pre>", start) - start);
    for (const auto& [entity, text] :
         {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = json.find(entity)) != std::string::npos;)
            json.replace(at, entity.size(), text);
    }
    return nlohmann::json::parse(json).get<std::vector<std::string>>();
}

TEST_F(Browser, AxeFindsNothingToFix) {
    if (!fs::exists(tools / "axe-core" / "axe.min.js"))
        GTEST_SKIP() << "axe-core is not installed: scripts/setup.sh installs it (npm ci in "
                        "tests/report)";
    // The check itself: a figure without a name is what axe reports.
    const std::vector<std::string> unnamed = axeViolations(
        chromium_,
        "<!DOCTYPE html><html lang=\"en\"><head><title>t</title></head><body><main>"
        "<svg role=\"img\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>"
        "</main></body></html>");
    // `rfind(x, 0) == 0` tests whether a line starts with "svg-img-alt", whatever impact and
    // selector follow.
    bool svgImgAlt = false;
    for (const std::string& v : unnamed)
        svgImgAlt = svgImgAlt || v.rfind("svg-img-alt", 0) == 0;
    EXPECT_TRUE(svgImgAlt);
    // Both the careful page with counts and the single-batch page are checked, since they can hold
    // different sections.
    for (const bool careful : {true, false}) {
        SCOPED_TRACE(careful ? "careful, with counts" : "one batch");
        EXPECT_EQ(axeViolations(chromium_, reportHtml(samplePage(careful, careful))),
                  std::vector<std::string>{});
    }
    SCOPED_TRACE("two runs compared");
    EXPECT_EQ(axeViolations(chromium_, comparisonHtml(sampleComparison())),
              std::vector<std::string>{});
}

TEST(Markup, HtmlValidateFindsNoError) {
    // Either name is accepted, since some systems install Node as nodejs.
    const std::string node = browser::findOnPath({"node", "nodejs"});
    const fs::path cli = tools / "html-validate" / "bin" / "html-validate.mjs";
    if (node.empty() || !fs::exists(cli))
        GTEST_SKIP() << "html-validate is not installed: scripts/setup.sh installs it (npm ci in "
                        "tests/report)";
    // The run is used only for its scratch folder, which holds the page and the tool's output.
    BrowserRun folder;
    const auto validate = [&](const std::string& html, std::string& report) {
        const fs::path page = folder.root() / "page.html";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // node reads it.
        std::ofstream(page, std::ios::binary) << html;
        // The check below expects `ok` to be false for the page with a duplicate id and true for
        // each report. The tool's stdout and stderr are joined into `report` for the failure
        // message.
        const bool ok = browser::runProgram(
            {node, cli.string(), "--config", (tools.parent_path() / "htmlvalidate.json").string(),
             "--formatter", "text", page.string()},
            {}, folder.root() / "report.txt", folder.root() / "errors.txt");
        report = browser::readFile(folder.root() / "report.txt") +
                 browser::readFile(folder.root() / "errors.txt");
        return ok;
    };
    std::string report;
    // The check itself: two elements of one id is an error.
    EXPECT_FALSE(
        validate("<!DOCTYPE html><html lang=\"en\"><head><title>t</title></head>"
                 "<body><p id=\"a\">x</p><p id=\"a\">y</p></body></html>",
                 report));
    EXPECT_NE(report.find("no-dup-id"), std::string::npos) << report;
    for (const bool careful : {true, false}) {
        SCOPED_TRACE(careful ? "careful, with counts" : "one batch");
        EXPECT_TRUE(validate(reportHtml(samplePage(careful, careful)), report)) << report;
    }
    SCOPED_TRACE("two runs compared");
    EXPECT_TRUE(validate(comparisonHtml(sampleComparison()), report)) << report;
}

// The printed page's text, one string per page, as pdftotext reads it.
std::vector<std::string> printedPages(const std::string& pdftotext, BrowserRun& run) {
    // -layout keeps each line's horizontal position, which is why nonEmptyLines strips leading
    // spaces later.
    const fs::path text = run.root() / "page.txt";
    if (!browser::runProgram({pdftotext, "-layout", run.pdf().string(), text.string()}, {},
                             run.root() / "pdftotext.out", run.root() / "pdftotext.log")) {
        ADD_FAILURE() << "pdftotext failed: " << browser::readFile(run.root() / "pdftotext.log");
        return {};
    }
    std::vector<std::string> pages;
    std::istringstream all(browser::readFile(text));
    // pdftotext ends each page with a form feed. Splitting on it leaves a last piece of only
    // spaces or newlines, and such pieces are dropped.
    for (std::string page; std::getline(all, page, '\f');)
        if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
}

std::vector<std::string> nonEmptyLines(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        // Only leading spaces are removed. Trailing text is kept, so a heading matches only when
        // its line holds nothing else.
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) lines.push_back(line.substr(first));
    }
    return lines;
}

TEST_F(Browser, PrintKeepsEachHeadingWithWhatFollowsAndNoPageHoldsTheFooterAlone) {
    const std::string pdftotext = browser::findOnPath({"pdftotext"});
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
    const std::vector<std::string> headings = {"Time per sort",
                                               "Operation counts",
                                               "How the time grows",
                                               "The words of the verdicts",
                                               "Where routines cannot be told apart",
                                               "Which is faster",
                                               "The least difference this run can see",
                                               "How the test decides",
                                               "How it was measured",
                                               "About the routines",
                                               "How to read these numbers",
                                               "Cite as"};
    // The last paragraph grows a line at a time over a page's height, so that some length puts
    // each page break just before the footer and before each heading near the end.
    for (int words = 0; words <= 440; words += 40) {
        SCOPED_TRACE(std::to_string(words) + " more words");
        ReportPage page = samplePage(true, false);
        std::string filler = "A last paragraph of";
        for (int i = 0; i < words; ++i)
            filler += " more words";
        page.readingNotes.push_back(filler + ".");
        BrowserRun run;
        ASSERT_TRUE(run.print(chromium_, reportHtml(page)));
        const std::vector<std::string> pages = printedPages(pdftotext, run);
        ASSERT_GT(pages.size(), 2u);
        const std::vector<std::string> last = nonEmptyLines(pages.back());
        // More than one non-empty line must be on the last page, so the footer never stands alone
        // there.
        EXPECT_GT(last.size(), 1u) << "the last page holds only: " << pages.back();
        for (const std::string& p : pages) {
            const std::vector<std::string> lines = nonEmptyLines(p);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                for (const std::string& h : headings) {
                    if (lines[i] != h) continue;
                    // A heading needs at least two more lines after it on its page. A heading at
                    // index 5 of 7 lines fails, because 7 > 7 is false.
                    EXPECT_GT(lines.size(), i + 2) << "\"" << h << "\" ends its page:\n" << p;
                    if (h == "Time per sort" || h == "Operation counts") {
                        // Its note, the table's head and its first row on the same page.
                        bool firstRow = false;
                        for (std::size_t j = i + 1; j < lines.size(); ++j)
                            firstRow = firstRow || lines[j].rfind("1,000 ", 0) == 0;
                        EXPECT_TRUE(firstRow) << "\"" << h << "\" apart from its table";
                    }
                }
            }
        }
    }
}

TEST_F(Browser, TheComparisonPageOpensOnItsWarningsAndTheRatioFigure) {
    BrowserRun run;
    ASSERT_TRUE(run.open(chromium_, comparisonHtml(sampleComparison()), 1280, 1000));
    // The warnings' box, above the figure; then each routine's colour in the ratio figure.
    EXPECT_GT(pixelsNear(run.screenshot(), {1.0, 0.965, 0.925}, 0.01), 50000);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(pixelsNear(run.screenshot(), seriesColour(k)), 150);
    }
}

TEST_F(Browser, TheComparisonPrintsEachHeadingWithWhatFollowsAndEveryFigure) {
    const std::string pdftotext = browser::findOnPath({"pdftotext"});
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
    BrowserRun run;
    ASSERT_TRUE(run.print(chromium_, comparisonHtml(sampleComparison())));
    const std::vector<std::string> pages = printedPages(pdftotext, run);
    ASSERT_GT(pages.size(), 1u);
    std::string all;
    for (const std::string& p : pages) {
        all += p;
        const std::vector<std::string> lines = nonEmptyLines(p);
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (const char* h :
                 {"Before you compare", "Slower (regressions)", "Faster (improvements)",
                  "Each routine at each size", "The runs", "How a change is told"})
                if (lines[i] == h) {
                    // Here a heading needs only one line after it on its page, which is looser
                    // than the two lines the report test demands.
                    EXPECT_GT(lines.size(), i + 1) << "\"" << h << "\" ends its page";
                }
    }
    // Both views on paper, where no button can be pressed: each figure with its caption.
    EXPECT_NE(all.find("Each routine's time in desk 2026-12-08 divided"), std::string::npos);
    EXPECT_NE(all.find("Time per sort of random keys in both runs"), std::string::npos);
}

}  // namespace
