// kestrova-batch's figure and report from the outside: the options, their refusals, and the
// files a run leaves.
#include <cstdint>
#include <cstdlib>

#include "occurrences.h"
#include "program.h"

using Args = std::vector<std::string>;

namespace {

// A run short enough for a test, careful so that the figure has bands.
const Args smallRun = {"--lower", "100",       "--upper",   "400", "--points", "4", "--iterations",
                       "1",       "--careful", "--batches", "3",   "--seed",   "5", "--quiet"};

// Appends the extra options after smallRun's, so a later option follows the base ones; the report
// test expects its quoted command in exactly that order.
Outcome run(const Folder& folder, const Args& extra) {
    Args args = smallRun;
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram(folder, args);
}

// A PNG's width and height from its IHDR chunk.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& png) {
    // The first 8 bytes are the signature, then the IHDR chunk's 4-byte length and 4-byte type, so
    // the width sits at byte 16 and the height at byte 20; anything shorter or without "PNG" at
    // bytes 1 to 3 gives {0, 0}, which matches no size asked.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto word = [&](std::size_t at) {
        // Big-endian: bytes 00 00 02 80 give 640; each char goes through uint8_t first so a byte
        // above 0x7F is not sign-extended into the upper bits.
        return (std::uint32_t(std::uint8_t(png[at])) << 24) |
               (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint8_t(png[at + 3]);
    };
    return {word(16), word(20)};
}

// Every case runs in a fresh folder, so a file left behind by one case cannot hide or cause a
// failure in the next.
TEST(Figure, RefusalsSayWhyInOneLineWithStatusTwoAndWriteNothing) {
    struct Case {
        const char* name;
        Args args;
        std::string phrase;
    };
    // A "paper:" or "slide:" prefix picks the style of that figure alone; the last case shows that
    // a prefix does not excuse the extension check.
    const Case cases[] = {
        {"figure without a known extension",
         {"--figure", "t.jpg"},
         "must end in .svg, .pdf or .png"},
        {"figure to standard output", {"--figure", "-"}, "must end in .svg, .pdf or .png"},
        {"figure size not WxH",
         {"--figure", "t.svg", "--figure-size", "big"},
         "--figure-size must look like 1200x750"},
        {"figure too small",
         {"--figure", "t.svg", "--figure-size", "399x250"},
         "--figure-size must lie between 400x250 and 8192x8192"},
        {"figure too large",
         {"--figure", "t.png", "--figure-size", "8193x500"},
         "--figure-size must lie between"},
        {"figure and CSV one file",
         {"--figure", "t.svg", "--csv", "./t.svg"},
         "two outputs name the same file"},
        {"report and JSON both to standard output",
         {"--report", "-", "--json", "-"},
         "only one output can go to standard output"},
        {"empty figure name", {"--figure", ""}, "--figure needs a file name"},
        {"empty report name", {"--report", ""}, "--report needs a file name"},
        {"unknown style", {"--figure", "t.svg", "--figure-style", "talk"}, "--figure-style"},
        {"a size below the style's least",
         {"--figure", "slide:t.png", "--figure-size", "600x400"},
         "--figure-size must lie between 960x540 and 8192x8192 in the slide style"},
        {"growth view without a figure",
         {"--per", "n", "--csv", "t.csv"},
         "--per changes only a picture"},
        {"style without a figure", {"--figure-style", "paper"}, "--figure-style changes only"},
        {"empty title", {"--figure", "t.svg", "--figure-title", ""}, "--figure-title needs"},
        {"a figure over the JSON it came with",
         {"--figure", "paper:t.json", "--json", "t.json"},
         "must end in .svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const Outcome o = run(folder, c.args);
        EXPECT_EQ(o.status, 2);
        // Counting newlines checks that stderr holds exactly one line, ended by its newline.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find(c.phrase), std::string::npos) << o.err;
        // An empty folder shows that the refusal came before any output, or any temporary file,
        // was made.
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

// A missing folder is a failure to write, with status 1 rather than the 2 of a refused option.
TEST(Figure, AnUnwritablePathEndsBeforeTheRunAndLeavesNoFile) {
    for (const char* option : {"--figure", "--report"}) {
        SCOPED_TRACE(option);
        Folder folder;
        // The CSV is writable and the other output is not; neither may appear, because every
        // output is checked before the run.
        const Outcome o = runProgram(folder, {"--upper", "3000", "--points", "3", "--seed", "1",
                                              "--csv", "t.csv", option, "missing/t.svg"});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("cannot write missing/t.svg"), std::string::npos) << o.err;
        // No "Sorting" line on stderr means that no sort had begun.
        EXPECT_EQ(countLines(o.err, "Sorting"), 0) << "nothing ran";
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

TEST(Figure, EachFormatByItsExtensionAtTheSizeAsked) {
    Folder folder;
    const Outcome o = run(folder, {"--figure", "f.svg", "--figure-size", "800x500"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string svg = readText(folder.path("f.svg"));
    // The viewBox carries the size that --figure-size gave.
    EXPECT_NE(svg.find("viewBox=\"0 0 800 500\""), std::string::npos);
    EXPECT_NE(svg.find(">Time per sort of random keys, 100 to 400 keys</text>"), std::string::npos);
    EXPECT_NE(svg.find("Careful: 3 batches \xC3\x97 1 sort per point"), std::string::npos);
    EXPECT_NE(svg.find("seed 5"), std::string::npos);
    // Five routines are shown by default, each named once in the legend, each with one curve and,
    // under --careful, one band.
    for (const char* name :
         {"Insertion Sort", "Binary Insertion Sort", "Shell Sort", "Merge Sort", "Quick Sort"})
        EXPECT_EQ(count(svg, std::string(">") + name + "</text>"), 1) << name;
    EXPECT_EQ(count(svg, "<path class=\"curve\""), 5);
    EXPECT_EQ(count(svg, "<path class=\"band\""), 5);
    // Log scale is the default; the other formats below ask for --linear.
    EXPECT_NE(svg.find("(log scale)"), std::string::npos);

    // "f.PDF" shows that the extension is matched regardless of case.
    for (const char* name : {"f.png", "f.PDF"}) {
        SCOPED_TRACE(name);
        Folder other;
        ASSERT_EQ(run(other, {"--figure", name, "--figure-size", "640x400", "--linear"}).status, 0);
        const std::string bytes = readText(other.path(name));
        // name[2] is 'p' for "f.png" and 'P' for "f.PDF", so the uppercase name takes the PDF
        // branch.
        if (name[2] == 'p') {
            EXPECT_EQ(pngSize(bytes), std::make_pair(640u, 400u));
        } else {
            // rfind at position 0 tests only for a prefix.
            EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
            EXPECT_NE(bytes.find("/MediaBox [ 0 0 640 400 ]"), std::string::npos);
        }
        // Only the figure remains, so the file was written elsewhere first and then renamed, with
        // nothing left over.
        EXPECT_EQ(other.names(), std::vector<std::string>{name}) << "no temporary file left";
    }
}

TEST(Report, HoldsTheRunAndTheCommandThatRepeatsIt) {
    Folder folder;
    const Outcome o = run(folder, {"--counts", "--report", "my run.html", "--linear"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string html = readText(folder.path("my run.html"));
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    // The report embeds its charts inline rather than referring to separate files.
    EXPECT_EQ(count(html, "<svg"), 3) << "log, linear and the growth view";
    // --linear makes the linear view the one checked when the page opens.
    EXPECT_NE(html.find("id=\"axis-linear\" checked>"), std::string::npos) << "--linear first";
    EXPECT_NE(html.find("<th scope=\"row\">400</th>"), std::string::npos);
    EXPECT_NE(html.find("<h2>Operation counts</h2>"), std::string::npos);
    EXPECT_NE(html.find("Merge Sort: "), std::string::npos);
    // The command as given, quoted for a shell.
    EXPECT_NE(html.find("<pre><code>kestrova-batch --lower 100 --upper 400 --points 4 "
                        "--iterations 1 --careful --batches 3 --seed 5 --quiet --counts "
                        "--report &#39;my run.html&#39; --linear</code></pre>"),
              std::string::npos);
    // None of these may appear, so the page loads nothing from outside itself.
    for (const char* word : {"http:", "https:", "url(", " src="})
        EXPECT_EQ(html.find(word), std::string::npos) << word;
}

TEST(Report, TheSeedTheRunTookGoesIntoTheCommand) {
    // Unseeded on purpose: without --seed the run takes one of its own, and the command must name
    // it to repeat the keys.
    Folder folder;
    const Outcome o = runProgram(folder, {"--upper", "2000", "--points", "2", "--iterations", "1",
                                          "--quiet", "--report", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::size_t at = o.err.find("seed ");
    ASSERT_NE(at, std::string::npos) << o.err;
    // The seed is the text from just after "seed " up to the next space; for "seed 8123 keys" that
    // is "8123". With no space after it, find gives npos and substr takes the rest of the line.
    const std::string seed = o.err.substr(at + 5, o.err.find(' ', at + 5) - at - 5);
    // The chosen seed is appended after every option that was given.
    EXPECT_NE(o.out.find("--quiet --report - --seed " + seed + "</code>"), std::string::npos)
        << seed;
}

// One run, two figures for two places: a paper's SVG and a slide's PNG, each in its style.
TEST(Figure, EachFigureInItsOwnStyleFromOneRun) {
    Folder folder;
    // Only f.pdf has no prefix of its own, so --figure-style poster applies to it alone.
    const Outcome o = run(folder, {"--figure", "paper:p.svg", "--figure", "slide:s.png", "--figure",
                                   "f.pdf", "--figure-style", "poster", "--per", "nlogn"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string paper = readText(folder.path("p.svg"));
    // A column's width; taller than 175 where the legend and notes need it.
    EXPECT_NE(paper.find("viewBox=\"0 0 221 "), std::string::npos);
    EXPECT_EQ(count(paper, ">Time per sort of random keys, 100 to 400 keys</text>"), 0)
        << "a paper's caption carries the title";
    EXPECT_NE(paper.find("n log n"), std::string::npos) << "the growth view says what it shows";
    // Each style brings its own default size: 1280x720 for a slide, 1600x1000 for a poster.
    EXPECT_EQ(pngSize(readText(folder.path("s.png"))), std::make_pair(1280u, 720u));
    EXPECT_NE(readText(folder.path("f.pdf")).find("/MediaBox [ 0 0 1600 1000 ]"), std::string::npos)
        << "--figure-style for the figures without a style of their own";
}

TEST(Figure, TheTitleCanGoOrChange) {
    Folder folder;
    // The title "none" removes the heading, and the note naming the careful batches goes with it.
    const Outcome o = run(folder, {"--figure", "none.svg", "--figure-title", "none"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(readText(folder.path("none.svg")).find("Careful: 3 batches"), std::string::npos);
    // The second run uses the same folder; the '&' in the title must reach the SVG escaped.
    ASSERT_EQ(run(folder, {"--figure", "mine.svg", "--figure-title", "Lab 3 & sorts"}).status, 0);
    EXPECT_NE(readText(folder.path("mine.svg")).find(">Lab 3 &amp; sorts</text>"),
              std::string::npos);
}

// The keys that fill each cache of the machine that ran, marked where they fall inside the keys
// measured: here a saved run's own caches, so the marks do not depend on this machine.
TEST(Figure, CacheMarksComeFromTheMachineThatRan) {
    Folder folder;
    ASSERT_EQ(run(folder, {"--routines", "quickSort,mergeSort", "--json", "run.json"}).status, 0);
    std::string json = readText(folder.path("run.json"));
    // The cache list is replaced up to its closing bracket, so the edited record keeps valid JSON.
    const std::size_t from = json.find("\"caches\": [");
    const std::size_t to = json.find(']', from);
    ASSERT_NE(from, std::string::npos);
    // L1d of 2,400 bytes holds 300 keys; merge sort fills it at 100.
    json.replace(from, to + 1 - from,
                 "\"caches\": [{\"type\": \"Data\", \"level\": 1, \"size\": 2400, "
                 "\"num_sharing\": 1}, {\"type\": \"Unified\", \"level\": 2, \"size\": "
                 "99999999, \"num_sharing\": 2}]");
    writeText(folder.path("run.json"), json);
    // --replot draws from the edited record without sorting again, so the caches in the file
    // decide the marks.
    ASSERT_TRUE(
        endedWith(runProgram(folder, {"--replot", "run.json", "--figure", "marks.svg"}), 0));
    const std::string svg = readText(folder.path("marks.svg"));
    EXPECT_EQ(count(svg, ">L1d</text>"), 1);
    EXPECT_EQ(count(svg, ">L1d merge</text>"), 1);
    // 99,999,999 bytes holds far more keys than the 400 measured, so L2 gets no mark.
    EXPECT_EQ(count(svg, ">L2</text>"), 0) << "beyond the keys measured";
    // And a note says what they mark.
    EXPECT_EQ(count(svg, ">Dashed lines: the keys that fill each data cache"), 1);
    EXPECT_EQ(count(svg, "where merge sort"), 1);
    // The same record with --no-cache-marks must drop the marks and the note that explains them.
    ASSERT_EQ(
        runProgram(folder, {"--replot", "run.json", "--figure", "bare.svg", "--no-cache-marks"})
            .status,
        0);
    const std::string bare = readText(folder.path("bare.svg"));
    EXPECT_EQ(count(bare, ">L1d</text>"), 0);
    EXPECT_EQ(count(bare, "Dashed lines"), 0) << "no note of marks not drawn";
}

// This program's Shell sort is not the usual one: every figure that shows it says so, in each
// style's words, and one without it does not.
TEST(Figure, EveryFigureThatShowsShellSortSaysWhichOneItIs) {
    const struct {
        const char* name;
        Args args;
        const char* words;  // empty: no note
    } cases[] = {
        {"screen", {"--figure", "f.svg"}, ">Shell Sort here orders one chain per gap"},
        {"paper", {"--figure", "paper:f.svg"}, ">Shell Sort: one insertion chain per gap"},
        {"the ratio view",
         {"--relative-to", "quickSort", "--figure", "f.svg"},
         ">Shell Sort here orders one chain per gap"},
        {"without Shell sort", {"--routines", "quickSort,mergeSort", "--figure", "f.svg"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        ASSERT_TRUE(endedWith(run(folder, c.args), 0));
        const std::string svg = readText(folder.path("f.svg"));
        // An empty string in the table means that the figure must carry no note.
        if (*c.words != '\0') {
            EXPECT_EQ(count(svg, c.words), 1);
        } else {
            // Without Shell sort the name must not appear anywhere, in the legend or in a note.
            EXPECT_EQ(count(svg, "Shell Sort"), 0);
        }
    }
}

// A saved run's machine texts may hold what XML forbids: the SVG stays well-formed.
TEST(Figure, CharactersXmlForbidsNeverReachTheSvg) {
    Folder folder;
    ASSERT_EQ(run(folder, {"--json", "run.json"}).status, 0);
    std::string json = readText(folder.path("run.json"));
    const std::size_t model = json.find("\"cpu_model\": \"");
    ASSERT_NE(model, std::string::npos);
    // 14 is the length of "\"cpu_model\": \"", so the escapes land just inside the opening quote
    // of the value.
    json.insert(model + 14, "nul\\u0000 one\\u0001 feed\\u000c ffff\\ufffe ");
    writeText(folder.path("run.json"), json);
    ASSERT_EQ(
        runProgram(folder, {"--replot", "run.json", "--figure", "f.svg", "--report", "r.html"})
            .status,
        0);
    const std::string check = "xmllint --noout " + folder.path("f.svg") + " 2>&1";
    // The skip comes after the run, so the exit status is checked even on a machine without
    // xmllint.
    if (std::system("command -v xmllint >/dev/null") != 0) GTEST_SKIP() << "no xmllint";
    // xmllint --noout prints nothing for a well-formed file and exits 0.
    EXPECT_EQ(std::system(check.c_str()), 0);
    const std::string svg = readText(folder.path("f.svg"));
    // Each of the four characters becomes the same three-byte sequence, and the words between them
    // stay in place.
    EXPECT_NE(svg.find("nul\xEF\xBF\xBD one\xEF\xBF\xBD feed\xEF\xBF\xBD ffff\xEF\xBF\xBD"),
              std::string::npos);
}

}  // namespace
