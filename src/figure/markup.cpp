// Text made safe for SVG and HTML: the five special characters as references, and what XML
// forbids outright replaced.
#include "markup.h"

namespace kestrova {

namespace {

constexpr const char* replacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 character that starts at text[i], when it is one XML 1.0 allows:
// tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 up, in the
// shortest form. 0 for anything else: a control character, U+FFFE or U+FFFF, a surrogate, a
// stray or cut byte. `skip` gets how many bytes a refused one takes: the whole of a character
// that is well formed but forbidden, one byte of one that is not.
std::size_t allowedCharacter(const std::string& text, std::size_t i, std::size_t& skip) {
    skip = 1;
    const auto byte = [&](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
    const unsigned c = byte(i);
    if (c < 0x80) return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    const std::size_t length = (c & 0xE0) == 0xC0   ? 2
                               : (c & 0xF0) == 0xE0 ? 3
                               : (c & 0xF8) == 0xF0 ? 4
                                                    : 0;
    if (length == 0) return 0;
    unsigned code = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF) return 0;  // an overlong form, or too large
    if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) {
        skip = length;  // a surrogate, or one of the two non-characters
        return 0;
    }
    return length;
}

}  // namespace

std::string escapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t skip = 1;
        const std::size_t length = allowedCharacter(text, i, skip);
        if (length == 0) {
            out += replacement;
            i += skip;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        switch (const char c = text[i++]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace kestrova
