// Key files: the shortest text of each key, and the strict reading of a user's keys.
#include "key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kestrova {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The line fit to quote in a message: at most 40 bytes, bytes outside printable ASCII as '?'.
std::string quoted(std::string_view line) {
    constexpr std::size_t longest = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < line.size() && i < longest; ++i) {
        const unsigned char byte = static_cast<unsigned char>(line[i]);
        out += (byte >= 0x20 && byte < 0x7f) ? line[i] : '?';
    }
    out += line.size() > longest ? "...\"" : "\"";
    return out;
}

std::string lineMessage(const std::string& source, std::size_t number, const std::string& what) {
    char head[64];
    std::snprintf(head, sizeof head, " line %zu: ", number);
    return source + head + what;
}

// A message on one line whatever the path holds: control characters as '?'.
std::string oneLine(std::string message) {
    for (char& c : message) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return message;
}

enum class Field { number, notNumber, outOfRange };

// The number a line holds, without its blanks.
Field parseNumber(std::string_view field, double& value) {
    // from_chars reads no leading '+', which people and programs do write.
    if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+')
        field.remove_prefix(1);
    const char* first = field.data();
    const char* last = first + field.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last) return Field::notNumber;
    if (error == std::errc::result_out_of_range) return Field::outOfRange;  // 1e999, 1e-999
    return error == std::errc() && std::isfinite(value) ? Field::number : Field::notNumber;
}

std::string tooLarge(const std::string& path, const std::string& size, std::size_t maxBytes) {
    char limit[96];
    std::snprintf(limit, sizeof limit, " bytes; a key file may hold at most %zu bytes", maxBytes);
    return path + " holds " + size + limit;
}

}  // namespace

std::string formatKeys(const double* keys, int n) {
    std::string text;
    // The longest shortest form of a double, "-2.2250738585072014e-308", has 24 characters.
    char buffer[32];
    text.reserve(n > 0 ? static_cast<std::size_t>(n) * 8 : 0);
    for (int i = 0; i < n; ++i) {
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, keys[i]);
        (void)error;  // cannot fail: the buffer holds every double's shortest form
        text.append(buffer, end);
        text += '\n';
    }
    return text;
}

std::string parseKeys(std::string_view text, const std::string& source, std::vector<double>& keys) {
    keys.clear();
    if (text.empty()) return source + " is empty: a key file holds one number per line";
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++number;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view whole = text.substr(start, end - start);
        start = end + 1;

        std::string_view field = whole;
        if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
        while (!field.empty() && isBlank(field.front()))
            field.remove_prefix(1);
        while (!field.empty() && isBlank(field.back()))
            field.remove_suffix(1);
        if (field.empty()) {
            keys.clear();
            return lineMessage(source, number,
                               "empty, where a key should be (one number per line)");
        }
        double value;
        const Field parsed = parseNumber(field, value);
        if (parsed != Field::number) {
            keys.clear();
            return lineMessage(
                source, number,
                quoted(field) + (parsed == Field::outOfRange
                                     ? " lies beyond the range of a double"
                                     : " is not a finite number (one number per line)"));
        }
        if (keys.size() == static_cast<std::size_t>(INT_MAX)) {
            keys.clear();
            return lineMessage(source, number, "more keys than the 2147483647 a run can sort");
        }
        keys.push_back(value);
    }
    return "";
}

namespace {

std::string readKeyFileRefusal(const std::string& path, std::size_t maxBytes,
                               std::vector<double>& keys) {
    keys.clear();
    // Non-blocking: opening a named pipe would otherwise wait for a writer before fstat could
    // tell what it is. Regular files read the same either way.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return path + ": " + std::strerror(errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};

    struct stat st;
    if (fstat(fd, &st) != 0) return path + ": " + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return path + " is a directory, not a key file";
    if (!S_ISREG(st.st_mode)) return path + " is not a regular file (a key file is read whole)";
    // One byte past the limit must fit in a size_t.
    maxBytes = std::min(maxBytes, static_cast<std::size_t>(SIZE_MAX - 1));
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return tooLarge(path, std::to_string(st.st_size), maxBytes);

    // Read to the end, not to the size fstat saw: the file may change meanwhile; one byte past
    // the limit tells that it grew beyond it.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (got > maxBytes)
                return tooLarge(path, "more than " + std::to_string(maxBytes), maxBytes);
            text.resize(std::min(maxBytes + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = read(fd, &text[got], text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return path + ": " + std::strerror(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return parseKeys(text, path, keys);
}

}  // namespace

std::string readKeyFile(const std::string& path, std::size_t maxBytes, std::vector<double>& keys) {
    return oneLine(readKeyFileRefusal(path, maxBytes, keys));
}

}  // namespace kestrova
