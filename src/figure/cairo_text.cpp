// The figure typeface chosen through fontconfig, and text measured with the face and options
// the PNG and PDF draw with.
#include "cairo_text.h"

namespace kestrova {

void selectFigureFont(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, figureFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

TextMeasure::TextMeasure()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr_(cairo_create(surface_)) {}

TextMeasure::~TextMeasure() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

double TextMeasure::width(const std::string& text, double size, bool bold) {
    selectFigureFont(cr_, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    return extents.x_advance;
}

// The face's own ascent includes room for accents; labels carry none, so the height of a
// capital and a descender is what the layout needs to keep texts apart.
double TextMeasure::ascent(double size, bool bold) {
    selectFigureFont(cr_, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, "Hd(", &extents);
    return -extents.y_bearing;
}

double TextMeasure::descent(double size, bool bold) {
    selectFigureFont(cr_, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, "gyp(", &extents);
    return extents.height + extents.y_bearing;
}

}  // namespace kestrova
