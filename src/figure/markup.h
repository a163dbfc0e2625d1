// Text into markup: SVG (XML) and HTML alike.
#pragma once

#include <string>

namespace kestrova {

// `text` with &, <, >, " and ' as character references, for an element's text or an attribute,
// in SVG (XML) as in HTML. What XML 1.0 forbids (control characters other than tab, line feed
// and carriage return; U+FFFE and U+FFFF; bytes that are no UTF-8) becomes U+FFFD, so that any
// text a saved run brings (a host name, a processor's model) leaves the file well-formed.
std::string escapeMarkup(const std::string& text);

}  // namespace kestrova
