// Text into markup: SVG (XML) and HTML alike.
#pragma once

#include <string>

namespace kestrova {

// `text` with &, <, >, " and ' as character references, for an element's text or an attribute,
// in SVG (XML) as in HTML.
std::string escapeMarkup(const std::string& text);

}  // namespace kestrova
