// A paper figure as a LaTeX paper includes it: scaled to the column's width (\linewidth), where
// its smallest text, read back from the PDF by poppler's pdftotext, must stay 8 pt or more, and
// its key axis keep enough labels to read a value off.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "program.h"

namespace {

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

struct BoxedPage {
    double width = 0, height = 0;
    std::vector<Word> words;
};

double attribute(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + "=\"");
    return at == std::string::npos ? NAN : std::atof(line.c_str() + at + name.size() + 3);
}

// The first page of pdftotext -bbox's output: its size and each word's box, in points.
BoxedPage boxes(const std::string& html) {
    BoxedPage page;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<page ") != std::string::npos && page.width == 0) {
            page.width = attribute(line, "width");
            page.height = attribute(line, "height");
        } else if (line.find("<word ") != std::string::npos) {
            const std::size_t open = line.find('>'), close = line.rfind("</word>");
            page.words.push_back({line.substr(open + 1, close - open - 1), attribute(line, "xMin"),
                                  attribute(line, "yMin"), attribute(line, "xMax"),
                                  attribute(line, "yMax")});
        }
    }
    return page;
}

// A font's box is (Ascent - Descent) em high, from its descriptor, which is how pdftotext sizes
// a word's box: the largest of the PDF's fonts, so that the sizes read back are never too large.
double emBox(const std::string& pdf) {
    double most = 0;
    for (std::size_t at = pdf.find("/Ascent "); at != std::string::npos;
         at = pdf.find("/Ascent ", at + 1)) {
        const std::size_t d = pdf.find("/Descent ", at);
        if (d == std::string::npos) break;
        most = std::max(most,
                        (std::atof(pdf.c_str() + at + 8) - std::atof(pdf.c_str() + d + 9)) / 1000);
    }
    return most;
}

// The words of the SVG's vertical texts, whose boxes pdftotext gives turned a quarter.
std::set<std::string> verticalWords(const std::string& svg) {
    std::set<std::string> words;
    for (std::size_t at = svg.find("<text "); at != std::string::npos;
         at = svg.find("<text ", at + 1)) {
        const std::size_t end = svg.find("</text>", at);
        const std::string element = svg.substr(at, end - at);
        if (element.find("rotate(") == std::string::npos) continue;
        std::istringstream text(element.substr(element.find('>') + 1));
        for (std::string w; text >> w;)
            words.insert(w);
    }
    return words;
}

TEST(PaperColumns, TextStaysEightPointsOrMoreAtTheWidthOfEveryColumn) {
    const std::string pdftotext = "/usr/bin/pdftotext";
    if (access(pdftotext.c_str(), X_OK) != 0)
        GTEST_SKIP() << "pdftotext is not installed (Debian: poppler-utils)";
    // The widest of figures: two plug-ins beside the five, the single-batch note, the Shell sort
    // note, cache marks where the machine says its caches, hollow marks where others disturb.
    Folder folder;
    const Outcome o = runProgram(
        folder, {"--lower", "100", "--upper", "9000", "--points", "5", "--iterations", "1",
                 "--seed", "3", "--quiet", "--routine", KESTROVA_HEAP_SORT, "--routine",
                 KESTROVA_QUICK_SORT_PLUGIN, "--figure", "paper:f.pdf", "--figure", "paper:f.svg"});
    ASSERT_TRUE(endedWith(o, 0));
    const std::string pdf = readText(folder.path("f.pdf"));
    const double em = emBox(pdf);
    ASSERT_GT(em, 0.5) << "no font descriptor in the PDF";
    const std::string bboxFile = folder.path("f.html");
    ASSERT_EQ(std::system(
                  (pdftotext + " -bbox '" + folder.path("f.pdf") + "' '" + bboxFile + "'").c_str()),
              0);
    const BoxedPage page = boxes(readText(bboxFile));
    ASSERT_GT(page.width, 0);
    ASSERT_FALSE(page.words.empty());
    const std::set<std::string> vertical = verticalWords(readText(folder.path("f.svg")));

    // The smallest text as drawn, in points; and the labels along the key axis: the words on the
    // lowest line of digits below the plot.
    double smallest = INFINITY;
    std::string smallestWord;
    for (const Word& w : page.words) {
        const double across = w.yMax - w.yMin, along = w.xMax - w.xMin;
        const bool turned = vertical.count(w.text) > 0 && across > along;
        const double size = (turned ? along : across) / em;
        if (size < smallest) {
            smallest = size;
            smallestWord = w.text;
        }
    }
    // The key axis' labels: numbers alone ("0", "2,000") on the lowest line above its title.
    double titleTop = INFINITY;
    for (const Word& w : page.words)
        if (w.text == "Keys") titleTop = std::min(titleTop, w.yMin);
    std::map<long, int> numberRows;  // a line's bottom, rounded -> numbers on it
    for (const Word& w : page.words) {
        const bool number = !w.text.empty() &&
                            std::isdigit(static_cast<unsigned char>(w.text[0])) &&
                            w.text.find_first_not_of("0123456789,") == std::string::npos;
        if (number && w.yMax <= titleTop) ++numberRows[std::lround(w.yMax)];
    }
    ASSERT_FALSE(numberRows.empty()) << "no key axis labels";
    const int keyLabels = numberRows.rbegin()->second;

    const struct {
        const char* column;
        double width;  // points
    } columns[] = {
        {"an 11 pt two-column A4 article", 221},
        {"ACM's two-column format", 241},
        {"IEEE's two-column format", 252},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.column);
        const double scale = c.width / page.width;
        const double seen = smallest * scale;
        // pdftotext writes its boxes to a millionth of a point.
        EXPECT_GE(seen, 8.0 - 1e-4) << "\"" << smallestWord << "\" is " << seen << " pt";
        std::printf("smallest text at %g pt wide: %.2f pt (\"%s\")\n", c.width, seen,
                    smallestWord.c_str());
    }
    EXPECT_GE(keyLabels, 4) << "key axis labels on one row";
    std::printf("key axis labels: %d\n", keyLabels);
    // The natural size is the narrowest column's: in a wider one the figure only grows.
    EXPECT_LE(page.width, 221.0);
}

}  // namespace
