// Appending measured primitives to a layout, and wrapping text to a width.
#include "drawing.h"

namespace kestrova {

// The width, ascent and descent are stored on the primitive so that textBox and the layout can
// place it later without the face; ascent and descent depend only on size and bold, never on the
// string.
void Drawing::text(Part part, const std::string& s, double x, double y, double size, bool bold,
                   Anchor anchor, Colour colour, bool vertical) {
    TextPrim t;
    t.part = part;
    t.text = s;
    t.at = {x, y};
    t.size = size;
    t.bold = bold;
    t.anchor = anchor;
    t.vertical = vertical;
    t.colour = colour;
    t.width = measure_.width(s, size, bold);
    t.ascent = measure_.ascent(size, bold);
    t.descent = measure_.descent(size, bold);
    add(std::move(t));
}

// The path becomes a single run of the LinePrim; series stays -1 unless a caller passes one.
void Drawing::line(Part part, std::vector<Point> points, Colour colour, double width, int series) {
    LinePrim l;
    l.part = part;
    l.runs.push_back(std::move(points));
    l.colour = colour;
    l.width = width;
    l.series = series;
    add(std::move(l));
}

double Drawing::lineHeight(double size, bool bold) {
    return measure_.ascent(size, bold) + measure_.descent(size, bold);
}

// Empty text gives no lines, and text that already fits is returned whole without being split.
std::vector<std::string> wrapText(TextMeasure& measure, const std::string& text, double size,
                                  bool bold, double width) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    if (measure.width(text, size, bold) <= width) return {text};
    const std::string dot = " \xC2\xB7 ";
    std::vector<std::string> parts;
    // Splitting on the separator: text without it is one part, and two separators side by side
    // leave an empty part between them.
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(dot, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + dot.size();
    }
    std::string current;
    // Adds a piece to the line being built, joined by `joint`, unless that would overflow. An
    // empty line always takes the piece, so a piece wider than `width` stands alone on its line.
    const auto place = [&](const std::string& piece, const std::string& joint) {
        const std::string joined = current.empty() ? piece : current + joint + piece;
        if (current.empty() || measure.width(joined, size, bold) <= width) {
            current = joined;
        } else {
            lines.push_back(current);
            current = piece;
        }
    };
    for (const std::string& part : parts) {
        if (measure.width(part, size, bold) <= width) {
            place(part, dot);
            continue;
        }
        // Too long for any line: its words flow on from where the last part ended.
        bool firstWord = true;
        std::size_t start = 0;
        // The first word of an oversized part joins with the separator and later ones with a
        // space. Doubled spaces make empty words, which are skipped but still clear firstWord: "a
        // b" gives "a", "" and "b".
        while (start <= part.size()) {
            const std::size_t space = part.find(' ', start);
            const std::string word =
                part.substr(start, space == std::string::npos ? std::string::npos : space - start);
            if (!word.empty()) place(word, firstWord ? dot : " ");
            firstWord = false;
            if (space == std::string::npos) break;
            start = space + 1;
        }
    }
    // The line still being built is kept only if it holds something.
    if (!current.empty()) lines.push_back(current);
    return lines;
}

}  // namespace kestrova
