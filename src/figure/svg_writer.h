// A laid-out figure as SVG, written by hand so that words stay <text> elements (searchable,
// copyable, editable) and each point carries its exact values as a <title> that shows on hover.
// Each text carries the width the layout measured (textLength), so that a viewer without the
// figure's face, which sets it in another, still keeps every word where the layout put it.
#pragma once

#include <string>

#include "layout.h"

namespace kestrova {

// The figure as an SVG document. `standalone`: a file of its own, with the XML declaration and
// the SVG namespace; otherwise an <svg> element for an HTML page, which needs neither.
std::string svgDocument(const FigureLayout& layout, const std::string& title, bool standalone);

}  // namespace kestrova
