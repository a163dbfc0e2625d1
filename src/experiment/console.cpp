// The console of a run: lines flushed as they are written, one notice when it fails, and text
// made safe to show on a terminal.
#include "console.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace kestrova {

namespace {

// The length of the UTF-8 sequence at `at` when it is valid (shortest form, no surrogate, at most
// U+10FFFF); 0 when it is not.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // shorter forms of U+0000 to U+07FF
        if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // shorter forms of U+0000 to U+FFFF
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::string terminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            out += lead < 0x20 || lead == 0x7F ? '?' : text[at];
            ++at;
            continue;
        }
        const std::size_t length = sequenceLength(text, at);
        // U+0080 to U+009F: C2 80 to C2 9F. CSI (U+009B) alone starts an escape sequence.
        const bool c1 =
            length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || c1) {
            out += '?';
            at += length == 0 ? 1 : length;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

void Console::progress(const char* format, ...) {
    if (!progress_ || failed_) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    write(line);
}

void Console::notice(const std::string& line) {
    if (failed_) return;
    write((line + "\n").c_str());
}

void Console::write(const char* text) {
    // A console that is a pipe or a file would otherwise see the line only when the buffer fills.
    errno = 0;
    const bool ok = std::fputs(text, out_) >= 0 && std::fflush(out_) == 0;
    if (ok) return;
    failed_ = true;
    const int error = errno;
    std::clearerr(out_);
    if (out_ == stderr) return;  // nowhere left to say it
    std::fprintf(stderr, "kestrova: the console cannot be written (%s); no more progress lines.\n",
                 error != 0 ? std::strerror(error) : "write error");
    std::fflush(stderr);
}

}  // namespace kestrova
