// What each format writes: the SVG's words and paths, the PNG's pixels, the PDF's page.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "figure.h"
#include "layout.h"
#include "markup.h"
#include "occurrences.h"
#include "sample_data.h"
#include "svg_writer.h"

using namespace kestrova;

namespace {

std::string render(const FigureData& data, FigureFormat format, int w = 1200, int h = 750) {
    // Failure is reported with renderFigure's error text as a non-fatal failure. Whatever bytes
    // were written are still returned. The default 1200 by 750 is the size most tests check
    // against.
    std::string bytes, error;
    EXPECT_TRUE(renderFigure(data, format, w, h, bytes, error)) << error;
    return bytes;
}

TEST(Svg, WordsStayTextAndEachRoutineIsOnePath) {
    const FigureData data = sampleFigure();
    const std::string svg = render(data, FigureFormat::svg);
    // rfind from position 0 can match only at the start, so it tests for a prefix.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"1200\" height=\"750\" viewBox=\"0 0 1200 750\""),
              std::string::npos);
    EXPECT_NE(svg.find(">Time per sort of random keys, 1,000 to 10,000 keys</text>"),
              std::string::npos);
    EXPECT_NE(svg.find(">Keys</text>"), std::string::npos);
    for (const char* unit : {">100 \xC2\xB5s</text>", ">1 ms</text>", ">10 ms</text>",
                             ">100 ms</text>", ">1,000</text>", ">10,000</text>"}) {
        EXPECT_NE(svg.find(unit), std::string::npos) << unit;
    }
    for (const FigureSeries& s : data.series) {
        EXPECT_NE(svg.find("class=\"legend\" x=", 0), std::string::npos);
        // Each series name appears as a text exactly once.
        EXPECT_EQ(count(svg, ">" + s.name + "</text>"), 1) << s.name;
    }
    EXPECT_EQ(count(svg, "<path class=\"curve\""), 5);
    // Every opened text is closed.
    EXPECT_EQ(count(svg, "<text"), count(svg, "</text>"));
    // A hover title per point, with its values.
    EXPECT_EQ(count(svg, "<title>"), 1 + 5 * 10);
    EXPECT_NE(svg.find("<title>Merge Sort, 10,000 keys: "), std::string::npos);
}

// The layout's measured text widths are taken in item order. Each is matched to the next text tag
// in the SVG, whose textLength must agree to within 0.005 and be applied with lengthAdjust.
TEST(Svg, EveryTextCarriesTheWidthTheLayoutMeasured) {
    const FigureData data = sampleFigure();
    const FigureLayout layout = layoutFigure(data, 1200, 750);
    const std::string svg = svgDocument(layout, data.title, true);
    std::vector<double> measured;
    for (const Primitive& p : layout.items)
        if (const TextPrim* t = std::get_if<TextPrim>(&p)) measured.push_back(t->width);
    std::size_t at = 0;
    for (double width : measured) {
        at = svg.find("<text", at);
        ASSERT_NE(at, std::string::npos);
        // The tag runs from "<text" up to its first '>'.
        const std::string tag = svg.substr(at, svg.find('>', at) - at);
        const std::size_t length = tag.find(" textLength=\"");
        ASSERT_NE(length, std::string::npos) << tag;
        // 13 is the length of ` textLength="`, so stod starts at the number and stops at its
        // closing quote.
        EXPECT_NEAR(std::stod(tag.substr(length + 13)), width, 0.005) << tag;
        EXPECT_NE(tag.find(" lengthAdjust=\"spacingAndGlyphs\""), std::string::npos) << tag;
        // Moving one past this tag makes the next search find the following text.
        ++at;
    }
    // Once all measured widths are matched, no text may remain.
    EXPECT_EQ(svg.find("<text", at), std::string::npos) << "a text the layout did not measure";
}

TEST(Svg, LinearAxisStartsAtZeroInOneUnit) {
    FigureData data = sampleFigure();
    data.logTime = false;
    const std::string svg = render(data, FigureFormat::svg);
    EXPECT_NE(svg.find(">0</text>"), std::string::npos);
    EXPECT_NE(svg.find(">100 ms</text>"), std::string::npos);
    // Only values from 1e-6 up to 1e-3 seconds get this unit, so its absence shows no tick was
    // labelled in it.
    EXPECT_EQ(svg.find("\xC2\xB5s</text>"), std::string::npos) << "one unit on a linear axis";
    EXPECT_EQ(svg.find("(log scale)"), std::string::npos);
}

TEST(Svg, TextIsEscapedAndAnEmbeddedFigureNeedsNoNamespace) {
    FigureData data = sampleFigure(3);
    data.title = "Keys <random> & \"more\"";
    data.series[0].name = "a<b";
    const FigureLayout layout = layoutFigure(data, 800, 500);
    // With the last argument false, the SVG starts directly at the svg element with no XML
    // declaration and contains no "http" at all.
    const std::string svg = svgDocument(layout, data.title, false);
    EXPECT_NE(svg.find(">Keys &lt;random&gt; &amp; &quot;more&quot;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">a&lt;b</text>"), std::string::npos);
    // The series name must not leave a raw "<b" that a reader would take for a tag.
    EXPECT_EQ(svg.find("<b"), std::string::npos);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_EQ(svg.find("http"), std::string::npos);
}

TEST(Svg, DashesRingsAndTheLineAtOneAreWritten) {
    const std::string overlay = render(sampleOverlayFigure(4, 1, false), FigureFormat::svg);
    EXPECT_EQ(count(overlay, "<path class=\"curve\""), 4);
    // Runs 2 to 4 dashed, in the curve's and each legend entry's path; run 1 solid.
    EXPECT_EQ(count(overlay, "stroke-dasharray="), 2 * 3);
    const std::string ratio = render(sampleRatioFigure(false), FigureFormat::svg);
    EXPECT_EQ(count(ratio, "<path class=\"reference\""), 1);
    EXPECT_EQ(count(ratio, "<text class=\"reference\""), 1);
    EXPECT_NE(ratio.find(">same time as Quick Sort</text>"), std::string::npos);
    // The literal is split because a hex escape runs on through any hex digits, and "10" would
    // otherwise become part of it.
    EXPECT_NE(ratio.find(">\xC3\x97"
                         "10</text>"),
              std::string::npos);
    const std::string rings = render(sampleRatioFigure(true), FigureFormat::svg);
    int ringed = 0;
    std::istringstream lines(rings);
    for (std::string line; std::getline(lines, line);)
        ringed += line.rfind("<circle", 0) == 0 && line.find("fill=\"none\"") != std::string::npos;
    EXPECT_EQ(ringed, 1) << "one ringed point, an outline only";
}

// escapeMarkup replaces each forbidden character or byte that cannot be decoded with one
// replacement character. The two-byte overlong form therefore gives two. Tab, line feed, carriage
// return and valid multi-byte characters pass through unchanged. The five special characters
// become entities.
TEST(Svg, WhatXmlForbidsBecomesAReplacementCharacter) {
    struct Case {
        const char* name;
        std::string text, markup;
    };
    const Case cases[] = {
        {"a nul", std::string("a\0b", 3),
         "a\xEF\xBF\xBD"
         "b"},
        {"start of heading and form feed",
         "a\x01\x0C"
         "b",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b"},
        {"U+FFFE", "a\xEF\xBF\xBE", "a\xEF\xBF\xBD"},
        {"a stray byte", "a\xFF", "a\xEF\xBF\xBD"},
        {"a cut character", "\xC3", "\xEF\xBF\xBD"},
        {"an overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"tab, line feed and carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"letters of other scripts stay", "\xC2\xB5s \xE2\x80\x93 \xF0\x9F\x99\x82",
         "\xC2\xB5s \xE2\x80\x93 \xF0\x9F\x99\x82"},
        {"the five special characters", "<&>\"'", "&lt;&amp;&gt;&quot;&#39;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeMarkup(c.text), c.markup);
    }
}

// A decoded PNG, read pixel by pixel.
class Pixels {
public:
    // cairo reads the PNG through the callback while the surface is being created. The reader only
    // has to live until this call returns.
    explicit Pixels(const std::string& png) {
        struct Reader {
            const std::string& bytes;
            std::size_t at = 0;
        } reader{png};
        // A lambda with no captures converts to the plain function pointer cairo expects. The
        // reader reaches it through the closure pointer.
        surface_ = cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                Reader& r = *static_cast<Reader*>(closure);
                // A request past the end of the bytes returns a read error. The surface then
                // carries that status and ok() is false.
                if (r.at + length > r.bytes.size()) return CAIRO_STATUS_READ_ERROR;
                std::memcpy(data, r.bytes.data() + r.at, length);
                r.at += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader);
    }
    // The surface is destroyed once. Copying is deleted so that no second object can destroy it
    // again.
    ~Pixels() { cairo_surface_destroy(surface_); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    // Red, green, blue from 0 to 1.
    Colour at(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        return {((pixel >> 16) & 255) / 255.0, ((pixel >> 8) & 255) / 255.0, (pixel & 255) / 255.0};
    }

private:
    cairo_surface_t* surface_;
};

// The spread between the largest and smallest channel. It is 0 for white, black and any grey, and
// 1 for a pure primary, so it separates coloured ink from greys.
double chroma(Colour c) {
    return std::fmax(c.r, std::fmax(c.g, c.b)) - std::fmin(c.r, std::fmin(c.g, c.b));
}

// The rectangle is widened by slack on every side, and its edges count as inside.
bool within(int x, int y, const Rect& r, double slack) {
    return x >= r.left - slack && x <= r.right + slack && y >= r.top - slack &&
           y <= r.bottom + slack;
}

// A paper figure's PNG is drawn at 300 dpi: 200 points are 833.3 pixels, so the last pixel row
// lies partly past the figure. It is white like every other edge, not the surface's black.
TEST(Png, TheEdgesAreWhiteWhereTheSizeInPixelsIsNotWhole) {
    FigureData data = sampleFigure();
    data.style = FigureStyle::paper;
    // 252 by 200 points at 300 dpi gives 1050 by 833.3 pixels.
    const Pixels png(render(data, FigureFormat::png, 252, 200));
    ASSERT_TRUE(png.ok());
    ASSERT_EQ(png.height(), 834);
    for (int x = 0; x < png.width(); ++x) {
        for (int y : {0, png.height() - 1}) {
            const Colour c = png.at(x, y);
            ASSERT_GT(std::fmin(c.r, std::fmin(c.g, c.b)), 0.99) << x << "," << y;
        }
    }
}

// Any pixel with chroma of 0.35 or more counts as coloured. Each must lie within a pixel of the
// plot or the legend rectangle. Requiring more than 100 coloured pixels keeps an empty image from
// passing.
TEST(Png, NoColouredMarkOutsideTheAxesAndTheLegend) {
    struct Case {
        const char* name;
        FigureData data;
        int w, h;
    };
    FigureData zeros = sampleFigure(10, 0, 900);
    for (auto& s : zeros.series)
        s.y[0] = s.low[0] = 0;
    FigureData linear = sampleFigure();
    linear.logTime = false;
    const Case cases[] = {
        {"careful, log", sampleFigure(), 1200, 750},
        {"careful, linear, small", linear, 600, 300},
        {"times of 0", zeros, 900, 500},
        {"one size", sampleFigure(1, 4000, 4000), 700, 400},
        {"ratio of two runs, rings and the line at 1", sampleRatioFigure(true), 900, 500},
        {"four runs of five routines", sampleOverlayFigure(4, 5, false), 900, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FigureLayout layout = layoutFigure(c.data, c.w, c.h);
        const Pixels png(render(c.data, FigureFormat::png, c.w, c.h));
        ASSERT_TRUE(png.ok());
        ASSERT_EQ(png.width(), c.w);
        ASSERT_EQ(png.height(), c.h);
        int outside = 0, coloured = 0;
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                if (chroma(png.at(x, y)) < 0.35) continue;
                ++coloured;
                // Half a pixel of antialiasing beyond the frame's line.
                if (!within(x, y, layout.plot, 1) && !within(x, y, layout.legend, 1)) ++outside;
            }
        }
        EXPECT_GT(coloured, 100);
        EXPECT_EQ(outside, 0);
    }
}

TEST(Png, ACarefulCurveLiesInsideItsBand) {
    // One routine with a wide range, so that the band shows clearly on both sides of the curve:
    // merge sort, whose least time is still a seventh of its greatest, so that its band is tall
    // enough at every size to tell from the curve's edge.
    FigureData data = sampleFigure(6, 1000, 6000);
    data.series = {data.series[3]};
    data.logTime = false;
    FigureSeries& s = data.series[0];
    for (std::size_t i = 0; i < s.y.size(); ++i) {
        // The band is set from 0.6 to 1.5 times each time, wide enough to show above and below the
        // curve.
        s.low[i] = s.y[i] * 0.6;
        s.high[i] = s.y[i] * 1.5;
    }
    const FigureLayout layout = layoutFigure(data, 1200, 750);
    const Pixels png(render(data, FigureFormat::png));
    ASSERT_TRUE(png.ok());
    const FillPrim* band = nullptr;
    for (const Primitive& p : layout.items)
        if (const FillPrim* f = std::get_if<FillPrim>(&p); f && f->part == Part::band) band = f;
    ASSERT_NE(band, nullptr);
    // Six sizes give six upper points, followed by six lower points in reverse, so upper point i
    // pairs with lower point 11 - i.
    ASSERT_EQ(band->outline.size(), 12u);
    const Colour colour = s.colour;
    const auto near = [](Colour a, Colour b, double d) {
        return std::fabs(a.r - b.r) < d && std::fabs(a.g - b.g) < d && std::fabs(a.b - b.b) < d;
    };
    // The band: the routine's colour over white, faint; a pixel on the line from white to the
    // colour (the curve's edge may darken it where the band is only a few pixels tall).
    const auto tinted = [&](Colour c) {
        const double pixel[] = {1 - c.r, 1 - c.g, 1 - c.b};
        const double pure[] = {1 - colour.r, 1 - colour.g, 1 - colour.b};
        double dot = 0, norm = 0;
        for (int k = 0; k < 3; ++k) {
            dot += pixel[k] * pure[k];
            norm += pure[k] * pure[k];
        }
        const double share = dot / norm;
        double off = 0;
        for (int k = 0; k < 3; ++k)
            off = std::fmax(off, std::fabs(pixel[k] - share * pure[k]));
        // And it carries the colour's hue: a light grid line, a grey a little bluish, lies near
        // the line from white to a bluish colour while hardly tinted at all.
        return share > 0.08 && share < 0.6 && off < 0.02 &&
               chroma(c) >= 0.5 * share * chroma(colour);
    };
    // A third of the way between two sizes, where no marker and no grid line stands: band above
    // and below the curve, white beyond the band.
    for (int i = 0; i + 1 < 6; ++i) {
        SCOPED_TRACE(i);
        const Point h0 = band->outline[i], h1 = band->outline[i + 1];
        const Point l0 = band->outline[11 - i], l1 = band->outline[10 - i];
        const double t = 0.3;
        // 0.3 of the way between two sizes.
        const int x = static_cast<int>(std::lround(h0.x + t * (h1.x - h0.x)));
        const double high = h0.y + t * (h1.y - h0.y), low = l0.y + t * (l1.y - l0.y);
        // Remains -1 unless some pixel in the band's span matches the curve's colour within 0.12
        // per channel. It ends at the lowest such row.
        int curve = -1;
        for (int y = static_cast<int>(high); y <= static_cast<int>(low); ++y) {
            if (near(png.at(x, y), colour, 0.12)) curve = y;
        }
        ASSERT_GT(curve, 0) << "the curve crosses the band";
        EXPECT_TRUE(tinted(png.at(x, static_cast<int>((high + curve) / 2)))) << "band above";
        EXPECT_TRUE(tinted(png.at(x, static_cast<int>((low + curve) / 2)))) << "band below";
        // Four pixels past each band edge, the colour must be gone.
        const Colour beyond = png.at(x, static_cast<int>(high) - 4);
        EXPECT_FALSE(tinted(beyond)) << "nothing above the band";
        EXPECT_FALSE(tinted(png.at(x, static_cast<int>(low) + 4))) << "nothing below the band";
    }
}

TEST(Png, EachRunsDashShowsAlongItsCurve) {
    // One level curve, without markers between its ends, in run 1 to 4's dash: along it, the
    // lengths of ink and of white in the order the pattern gives them.
    struct Case {
        int run;
        const char* pattern;  // ink runs along the curve: L long, S short (a dot)
    };
    // Run 0 is solid. Run 1 has long dashes, run 2 dots, and run 3 long and short in turn.
    const Case cases[] = {{0, "L"}, {1, "LLLL"}, {2, "SSSS"}, {3, "LSLS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        FigureData data;
        data.runs = {"a", "b", "c", "d"};
        FigureSeries s;
        s.name = "Quick Sort";
        s.colour = routineLook(4).colour;
        s.x = {1000, 10000};
        // Equal times at both sizes make the curve level, so one pixel row follows it.
        s.y = {1e-3, 1e-3};
        s.run = c.run;
        data.series = {s};
        const FigureLayout layout = layoutFigure(data, 1200, 750);
        const LinePrim* curve = nullptr;
        const MarkerPrim* first = nullptr;
        for (const Primitive& p : layout.items) {
            if (const LinePrim* l = std::get_if<LinePrim>(&p); l && l->part == Part::curve)
                curve = l;
            if (const MarkerPrim* m = std::get_if<MarkerPrim>(&p); m && !first) first = m;
        }
        ASSERT_NE(curve, nullptr);
        ASSERT_NE(first, nullptr);
        const Pixels png(render(data, FigureFormat::png));
        ASSERT_TRUE(png.ok());
        // Pixel row k covers y from k to k + 1, so y - 0.5 rounded gives the row whose centre is
        // nearest the curve.
        const int y = static_cast<int>(std::lround(curve->runs[0][0].y - 0.5));
        // Starting three marker radii right of the first marker keeps the marker out of the ink
        // runs.
        const int from = static_cast<int>(first->at.x + 3 * first->radius);
        std::string seen;
        int length = 0;
        const double dot = 2 * curve->width;  // a dot: its round cap, a width across
        for (int x = from; x < from + 200; ++x) {
            const Colour p = png.at(x, y);
            // A pixel counts as ink when its channel differences from the colour sum to less than
            // 0.5.
            const bool inked = std::fabs(p.r - s.colour.r) + std::fabs(p.g - s.colour.g) +
                                   std::fabs(p.b - s.colour.b) <
                               0.5;
            if (inked) {
                ++length;
            } else if (length > 0) {
                // An ink run no longer than two line widths counts as a dot.
                seen += length <= dot ? 'S' : 'L';
                length = 0;
            }
        }
        // A run still open at the end of the 200 pixels is counted too.
        if (length > 0) seen += length <= dot ? 'S' : 'L';
        if (c.run == 0) {
            EXPECT_EQ(seen, "L") << "solid";
        } else {
            // Past where it began, the pattern repeats: find it in what was seen.
            const std::string twice = std::string(c.pattern) + c.pattern;
            // The first run may be cut where the scan began, so it is skipped. The next four must
            // occur somewhere in the pattern written twice, which allows any starting phase.
            EXPECT_NE(twice.find(seen.substr(1, 4)), std::string::npos) << seen;
            EXPECT_GE(seen.size(), 6u) << seen;
        }
    }
}

// Screen figures stay one pixel per point and carry no resolution. Paper is drawn at 300 dpi: 252
// points give 1050 pixels. Poster is drawn at 150 dpi: 750 points give 1562.5, rounded up to 1563.
// 8000 points would exceed 8192, so the scale becomes 8192 / 8000, which is 73.7 dpi, written as
// 74.
TEST(Png, PaperAndPosterAreDrawnAtPrintResolutionAndSayIt) {
    const struct {
        FigureStyle style;
        int w, h;
        int pixelsWide, pixelsHigh, dotsPerInch;  // 0: no resolution in the file
    } cases[] = {
        {FigureStyle::screen, 600, 400, 600, 400, 0},
        {FigureStyle::paper, 252, 200, 1050, 834, 300},
        {FigureStyle::poster, 1200, 750, 2500, 1563, 150},
        // Never past the greatest side, however large the figure in points.
        {FigureStyle::poster, 8000, 4000, 8192, 4096, 74},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(figureStyleInfo(c.style).name + std::string(" ") + std::to_string(c.w));
        FigureData data = sampleFigure();
        data.style = c.style;
        const std::string bytes = render(data, FigureFormat::png, c.w, c.h);
        const Pixels png(bytes);
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(png.width(), c.pixelsWide);
        EXPECT_EQ(png.height(), c.pixelsHigh);
        // The four bytes after the chunk name hold the horizontal pixels per metre, most
        // significant byte first.
        const std::size_t at = bytes.find("pHYs");
        if (c.dotsPerInch == 0) {
            EXPECT_EQ(at, std::string::npos);
            continue;
        }
        ASSERT_NE(at, std::string::npos);
        unsigned perMetre = 0;
        for (int i = 0; i < 4; ++i)
            perMetre = perMetre * 256 + static_cast<unsigned char>(bytes[at + 4 + i]);
        // 0.0254 metres per inch: 11811 per metre gives 299.99, which rounds to 300.
        EXPECT_EQ(std::lround(perMetre * 0.0254), c.dotsPerInch);
    }
}

TEST(Pdf, OnePageOfTheFigureSizeInPoints) {
    const std::string pdf = render(sampleFigure(), FigureFormat::pdf, 1200, 750);
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 1200 750 ]"), std::string::npos);
    // "/Type /Page" also matches inside each "/Type /Pages", so this asserts exactly one page
    // object.
    EXPECT_EQ(count(pdf, "/Type /Page"), 1 + count(pdf, "/Type /Pages"));
    // Text as text: the font travels with the document.
    EXPECT_NE(pdf.find("LiberationSans"), std::string::npos);
}

}  // namespace
