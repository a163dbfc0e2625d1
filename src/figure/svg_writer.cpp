// The SVG writer: each primitive as one element, every word as <text>, every point's values as
// its <title>.
#include "svg_writer.h"

#include <cmath>
#include <cstdio>

#include "cairo_text.h"
#include "markup.h"

namespace kestrova {

namespace {

// Hundredths of a pixel are finer than any screen or printer shows.
void number(std::string& out, double v) {
    // Prints with two decimals, then strips trailing zeros and a bare point: 3.10 gives "3.1" and
    // 2.00 gives "2". Values under 0.005 in size are set to 0 first, so -0.004 prints "0" rather
    // than "-0".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    out += s;
}

std::string colour(Colour c) {
    // Each channel is clamped to [0, 1], scaled to 255 and rounded: 0.5 gives 127.5, rounded to
    // 128, written "80".
    const auto byte = [](double v) {
        return static_cast<int>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255));
    };
    // Exactly "#rrggbb" plus its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

void attribute(std::string& out, const char* name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    number(out, v);
    out += '"';
}

void attribute(std::string& out, const char* name, const std::string& v) {
    out += ' ';
    out += name;
    out += "=\"";
    // String values are escaped so quotes and ampersands cannot end the attribute early.
    out += escapeMarkup(v);
    out += '"';
}

// The first point opens a subpath with M and the rest join it with L; `close` appends Z only when
// there is a point to close.
void pathData(std::string& out, const std::vector<Point>& points, bool close) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += i == 0 ? 'M' : 'L';
        number(out, points[i].x);
        out += ' ';
        number(out, points[i].y);
    }
    if (close && !points.empty()) out += 'Z';
}

void opacity(std::string& out, const char* name, double v) {
    // Left out at 1 or above, where SVG's default of full opacity already applies.
    if (v < 1) attribute(out, name, v);
}

struct Writer {
    std::string& out;

    void operator()(const FillPrim& f) {
        out += "<path";
        attribute(out, "class", partName(f.part));
        out += " d=\"";
        pathData(out, f.outline, true);
        out += '"';
        attribute(out, "fill", colour(f.colour));
        opacity(out, "fill-opacity", f.opacity);
        out += "/>\n";
    }
    void operator()(const LinePrim& l) {
        out += "<path";
        attribute(out, "class", partName(l.part));
        out += " d=\"";
        // Each run starts its own M subpath, so a curve broken into runs is not bridged across its
        // gaps.
        for (const auto& run : l.runs)
            pathData(out, run, false);
        out += '"';
        attribute(out, "fill", "none");
        attribute(out, "stroke", colour(l.colour));
        attribute(out, "stroke-width", l.width);
        opacity(out, "stroke-opacity", l.opacity);
        if (!l.dash.empty()) {
            out += " stroke-dasharray=\"";
            for (std::size_t i = 0; i < l.dash.size(); ++i) {
                if (i > 0) out += ' ';
                number(out, l.dash[i]);
            }
            out += '"';
        }
        if (roundLine(l)) out += " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        out += "/>\n";
    }
    void operator()(const MarkerPrim& m) {
        // An empty outline means the shape is a circle; the closing tag after the title must then
        // be </circle>, chosen by the same test further down.
        const std::vector<Point> corners = markerOutline(m.shape, m.at, m.radius);
        if (corners.empty()) {
            out += "<circle";
            attribute(out, "class", partName(m.part));
            attribute(out, "cx", m.at.x);
            attribute(out, "cy", m.at.y);
            attribute(out, "r", m.radius);
        } else {
            out += "<path";
            attribute(out, "class", partName(m.part));
            out += " d=\"";
            pathData(out, corners, true);
            out += '"';
        }
        // A ring has no fill, a hollow mark is filled white so nothing under it shows through, and
        // a plain mark is filled with no stroke.
        if (m.ring) {
            attribute(out, "fill", "none");
            attribute(out, "stroke", colour(m.colour));
            attribute(out, "stroke-width", m.lineWidth);
        } else if (m.hollow) {
            attribute(out, "fill", "#ffffff");
            attribute(out, "stroke", colour(m.colour));
            attribute(out, "stroke-width", m.lineWidth);
        } else {
            attribute(out, "fill", colour(m.colour));
        }
        // Without hover text the element closes itself; otherwise it stays open to hold its
        // <title>.
        if (m.hover.empty()) {
            out += "/>\n";
            return;
        }
        out += "><title>";
        out += escapeMarkup(m.hover);
        out += corners.empty() ? "</title></circle>\n" : "</title></path>\n";
    }
    void operator()(const TextPrim& t) {
        out += "<text";
        attribute(out, "class", partName(t.part));
        attribute(out, "x", t.at.x);
        attribute(out, "y", t.at.y);
        attribute(out, "font-size", t.size);
        if (t.bold) out += " font-weight=\"bold\"";
        // Start is SVG's default anchor, so only middle and end are written.
        if (t.anchor != Anchor::start)
            attribute(out, "text-anchor", t.anchor == Anchor::middle ? "middle" : "end");
        // Black is SVG's default fill, so a black text writes no fill.
        if (t.colour.r != 0 || t.colour.g != 0 || t.colour.b != 0)
            attribute(out, "fill", colour(t.colour));
        // The width the layout measured, which every viewer keeps whatever face it sets the
        // text in: a wider face than the figure's is squeezed, so no text leaves its place.
        if (t.width > 0) {
            attribute(out, "textLength", t.width);
            out += " lengthAdjust=\"spacingAndGlyphs\"";
        }
        // Rotating about the text's own anchor point turns it in place, reading bottom to top.
        if (t.vertical) {
            out += " transform=\"rotate(-90 ";
            number(out, t.at.x);
            out += ' ';
            number(out, t.at.y);
            out += ")\"";
        }
        out += '>';
        out += escapeMarkup(t.text);
        out += "</text>\n";
    }
};

}  // namespace

std::string svgDocument(const FigureLayout& layout, const std::string& title, bool standalone) {
    std::string out;
    // Reserved up front to cut reallocations while appending many elements.
    out.reserve(64 * 1024);
    if (standalone) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg";
    // An <svg> inside HTML takes its namespace from the page.
    if (standalone) out += " xmlns=\"http://www.w3.org/2000/svg\"";
    attribute(out, "width", layout.width);
    attribute(out, "height", layout.height);
    // A viewBox the size of the figure makes one user unit one pixel or point of the layout.
    out += " viewBox=\"0 0 ";
    number(out, layout.width);
    out += ' ';
    number(out, layout.height);
    out += '"';
    attribute(out, "font-family", svgFontFamilies);
    out += " role=\"img\">\n";
    // An empty title writes no <title> element.
    if (!title.empty()) {
        out += "<title>";
        out += escapeMarkup(title);
        out += "</title>\n";
    }
    Writer writer{out};
    // Items are written in layout order, so later primitives paint over earlier ones; std::visit
    // sends each to its matching Writer overload.
    for (const Primitive& p : layout.items)
        std::visit(writer, p);
    out += "</svg>\n";
    return out;
}

}  // namespace kestrova
