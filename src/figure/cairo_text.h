// The figure's typeface, as cairo selects it through fontconfig, and the measuring of text with
// it. The layout measures with the same face and options that the PNG and PDF draw with; the SVG
// names the same family.
#pragma once

#include <cairo.h>

#include <string>

namespace kestrova {

// Liberation Sans has Arial's metrics, so an SVG viewer that lacks it and takes Arial or
// Helvetica sets the text in the widths the layout measured.
constexpr const char* figureFontFamily = "Liberation Sans";
constexpr const char* svgFontFamilies = "'Liberation Sans', Arial, Helvetica, sans-serif";

// Selects the figure's face on `cr` at `size` (pixels or points), with unhinted metrics so that
// widths do not depend on the surface.
void selectFigureFont(cairo_t* cr, double size, bool bold);

// Measures text in the figure's face. Not thread-safe; one per layout.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // Advance width of `text` (UTF-8).
    double width(const std::string& text, double size, bool bold);
    // Height above and below the baseline that the face's letters reach, at `size`.
    double ascent(double size, bool bold);
    double descent(double size, bool bold);

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace kestrova
