// The figure's inks, and the pen that appends primitives to a layout with every text measured.
#pragma once

#include <string>
#include <vector>

#include "cairo_text.h"
#include "layout.h"

namespace kestrova {

constexpr Colour ink{0.1, 0.1, 0.12};
constexpr Colour softInk{0.3, 0.3, 0.33};
constexpr Colour gridColour{0.86, 0.86, 0.89};
constexpr Colour bandSwatch{0.35, 0.35, 0.38};
constexpr Colour white{1, 1, 1};
// The min-max bands overlap one another, so each is faint; the legend's swatch is twice as dark.
constexpr double bandOpacity = 0.16;

// A routine's marker, on its points and in the legend: its look's, or its position's.
inline MarkerShape routineMarker(const FigureSeries& s, int series) {
    return s.marker.value_or(static_cast<MarkerShape>(series % 8));
}

// Appends primitives to `layout` in drawing order, measuring every text with the figure's face.
// One per layout: it owns the layout's text measure.
class Drawing {
public:
    explicit Drawing(FigureLayout& layout) : layout_(layout) {}

    TextMeasure& measure() { return measure_; }

    // A FillPrim, LinePrim, MarkerPrim or TextPrim, made in place: a Primitive built first and
    // then moved trips GCC 12's -Wmaybe-uninitialized.
    template <typename Prim>
    void add(Prim p) {
        layout_.items.emplace_back(std::move(p));
    }
    // One line of text, measured; `at` is on its baseline (see TextPrim).
    void text(Part part, const std::string& s, double x, double y, double size, bool bold,
              Anchor anchor, Colour colour = ink, bool vertical = false);
    // One path through `points`.
    void line(Part part, std::vector<Point> points, Colour colour, double width, int series = -1);
    // From the top of the face's letters to the bottom of their descenders.
    double lineHeight(double size, bool bold);

private:
    FigureLayout& layout_;
    TextMeasure measure_;
};

// Breaks `text` into lines no wider than `width`: first between the parts that " · " joins,
// then between words. A word wider than the line stands alone on its line.
std::vector<std::string> wrapText(TextMeasure& measure, const std::string& text, double size,
                                  bool bold, double width);

}  // namespace kestrova
