// A laid-out figure drawn with cairo: as PNG pixels or as a PDF page of the same size in points.
#pragma once

#include <cairo.h>

#include <string>

#include "layout.h"

namespace kestrova {

// Draws every primitive of `layout` on `cr`, whose unit is one pixel (point).
void drawLayout(cairo_t* cr, const FigureLayout& layout);

// The figure as a PNG file's bytes, `scale` pixels to the layout's unit (above 1: with its
// resolution, 72 * scale dots per inch, in the file), or as a PDF file's; false with cairo's
// reason.
bool pngBytes(const FigureLayout& layout, std::string& bytes, std::string& error, double scale = 1);
bool pdfBytes(const FigureLayout& layout, const std::string& title, std::string& bytes,
              std::string& error);

}  // namespace kestrova
