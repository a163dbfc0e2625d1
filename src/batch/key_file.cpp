// Key files: the shortest text of each key, and the strict reading of a user's keys.
#include "key_file.h"

#include <fcntl.h>
#include <poll.h>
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
#include <new>

#include "memory.h"
#include "output_file.h"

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

// The longest line read: a number with blanks around it needs far less, and a line without end
// would otherwise grow until memory ran out.
constexpr std::size_t longestLine = 4096;

// A key file's lines, given in pieces as they are read: each complete line becomes a key (or the
// refusal), and the reading stops once `maxKeys` keys are read.
class KeyLines {
public:
    KeyLines(const std::string& source, std::size_t maxKeys, std::vector<double>& keys)
        : source_(source), maxKeys_(maxKeys), keys_(keys) {
        keys_.clear();
    }
    // Takes the next piece of the text; false once no more is wanted: a refusal, or enough keys.
    bool take(std::string_view piece);
    // The end of the text: its last line, when no '\n' ends it. Empty, or the refusal (and then
    // no keys).
    std::string finish();

private:
    bool done() const { return !refusal_.empty() || keys_.size() >= maxKeys_; }
    // One line without its '\n'; false with the refusal.
    bool line(std::string_view whole);
    bool tooLong() {
        const char* const why = "longer than 4096 characters, more than a number needs";
        refusal_ = lineMessage(source_, number_ + 1, why);
        return false;
    }

    const std::string& source_;
    const std::size_t maxKeys_;
    std::vector<double>& keys_;
    std::string pending_;  // the start of a line whose '\n' has not come yet
    std::size_t number_ = 0;
    std::string refusal_;
};

// Windows' editors start a UTF-8 text with a byte-order mark.
const std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool KeyLines::take(std::string_view piece) {
    for (std::size_t start = 0; start < piece.size() && !done();) {
        const std::size_t end = piece.find('\n', start);
        const std::size_t length = (end == std::string_view::npos ? piece.size() : end) - start;
        if (pending_.size() + length > longestLine) return tooLong();
        pending_.append(piece.substr(start, length));
        if (end == std::string_view::npos) break;
        start = end + 1;
        if (!line(pending_)) return false;
        pending_.clear();
    }
    return !done();
}

std::string KeyLines::finish() {
    if (!done() && !pending_.empty() && !(number_ == 0 && pending_ == byteOrderMark))
        line(pending_);
    if (refusal_.empty() && keys_.empty())
        refusal_ = source_ + " is empty: a key file holds one number per line";
    if (!refusal_.empty()) keys_.clear();
    return refusal_;
}

bool KeyLines::line(std::string_view whole) {
    ++number_;
    std::string_view field = whole;
    if (number_ == 1 && field.substr(0, byteOrderMark.size()) == byteOrderMark)
        field.remove_prefix(byteOrderMark.size());
    if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
    while (!field.empty() && isBlank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && isBlank(field.back()))
        field.remove_suffix(1);
    if (field.empty()) {
        refusal_ =
            lineMessage(source_, number_, "empty, where a key should be (one number per line)");
        return false;
    }
    double value;
    const Field parsed = parseNumber(field, value);
    if (parsed != Field::number) {
        refusal_ =
            lineMessage(source_, number_,
                        quoted(field) + (parsed == Field::outOfRange
                                             ? " lies beyond the range of a double"
                                             : " is not a finite number (one number per line)"));
        return false;
    }
    if (keys_.size() == static_cast<std::size_t>(INT_MAX)) {
        refusal_ = lineMessage(source_, number_, "more keys than the 2147483647 a run can sort");
        return false;
    }
    keys_.push_back(value);
    return true;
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
    KeyLines lines(source, allKeys, keys);
    lines.take(text);
    return lines.finish();
}

namespace {

// The refusal when `keys` cannot grow by what `bytes` more of text may hold: a stream without end
// (`yes 1 | kestrova-batch --keys -`) would otherwise take every byte there is, and a memory
// cgroup ends a process that does so without a word. The keys grow by doubling, checked before
// each step against what the system, the address-space limit and the cgroup leave, with as much
// again kept for the run that sorts them. Empty when they fit; `keys` then has the room.
std::string roomFor(std::vector<double>& keys, std::size_t bytes, const std::string& source,
                    bool& memoryRanOut) {
    // A key takes two characters at least: a digit and a line end.
    const std::size_t wanted = keys.size() + bytes / 2 + 1;
    if (wanted <= keys.capacity()) return {};
    const std::size_t grown = std::max({wanted, 2 * keys.capacity(), std::size_t{4096}});
    const double need = 2.0 * static_cast<double>(grown) * sizeof(double);
    const double left = availableMemory();
    if (left >= need) {
        try {
            keys.reserve(grown);
            return {};
        } catch (const std::bad_alloc&) {
        }
    }
    memoryRanOut = true;
    constexpr double mebibyte = 1024.0 * 1024.0;
    char line[200];
    std::snprintf(line, sizeof line,
                  ": stopped reading after %zu keys: room for more and for sorting them would "
                  "take %.0f MiB, and %.0f MiB are left",
                  keys.size(), need / mebibyte, std::max(0.0, left) / mebibyte);
    return source + line;
}

std::string readKeyFileRefusal(const std::string& path, std::size_t maxBytes, std::size_t maxKeys,
                               std::vector<double>& keys, bool& memoryRanOut) {
    keys.clear();
    // "-" and the names of a descriptor (/dev/stdin, /dev/fd/N) read what the caller gave: a pipe,
    // a terminal or a file, from where it stands.
    const int descriptor = path == "-" ? 0 : descriptorNamed(path);
    const std::string source = path == "-" ? "standard input" : path;
    // Non-blocking: opening a named pipe would otherwise wait for a writer before fstat could
    // tell what it is. Regular files read the same either way.
    const int fd =
        descriptor >= 0 ? descriptor : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return path + ": " + std::strerror(errno);
    struct FdCloser {
        int fd;
        ~FdCloser() {
            if (fd >= 0) close(fd);
        }
    } closer{descriptor >= 0 ? -1 : fd};

    struct stat st;
    if (fstat(fd, &st) != 0) return source + ": " + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return source + " is a directory, not a key file";
    if (descriptor < 0 && !S_ISREG(st.st_mode)) {
        return path +
               " is not a regular file (a named pipe or a device could wait or never end; "
               "--keys - reads standard input)";
    }
    // One byte past the limit must fit in a size_t.
    maxBytes = std::min(maxBytes, static_cast<std::size_t>(SIZE_MAX - 1));
    if (maxKeys == allKeys && S_ISREG(st.st_mode) &&
        static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return tooLarge(source, std::to_string(st.st_size), maxBytes);

    // Read to the end, or to the last key wanted, not to the size fstat saw: the file may change
    // meanwhile.
    KeyLines lines(source, maxKeys, keys);
    std::vector<char> buffer(std::size_t{1} << 16);
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A pipe or a terminal given non-blocking: wait for its writer.
            pollfd ready{fd, POLLIN, 0};
            poll(&ready, 1, -1);
            continue;
        }
        if (n < 0) return source + ": " + std::strerror(errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (maxKeys == allKeys && got > maxBytes)
            return tooLarge(source, "more than " + std::to_string(maxBytes), maxBytes);
        const std::string full = roomFor(keys, static_cast<std::size_t>(n), source, memoryRanOut);
        if (!full.empty()) return full;
        if (!lines.take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) break;
    }
    return lines.finish();
}

}  // namespace

std::string readKeyFile(const std::string& path, std::size_t maxBytes, std::vector<double>& keys,
                        std::size_t maxKeys, bool* memoryRanOut) {
    bool ranOut = false;
    const std::string refusal = oneLine(readKeyFileRefusal(path, maxBytes, maxKeys, keys, ranOut));
    if (memoryRanOut != nullptr) *memoryRanOut = ranOut;
    // What was read is no use to a run that cannot have it all.
    if (ranOut) std::vector<double>().swap(keys);
    return refusal;
}

}  // namespace kestrova
