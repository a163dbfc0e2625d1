// Text into HTML.
#pragma once

#include <string>

namespace kestrova {

// `text` with &, <, >, " and ' as character references, for an element's text or an attribute.
std::string escapeHtml(const std::string& text);

}  // namespace kestrova
