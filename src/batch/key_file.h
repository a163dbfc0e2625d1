// Key files on disk: the keys a run sorted (--save-keys), or a user's own keys (--keys). One key
// per line as a decimal number, nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The text of a key file: each key on its own line in the shortest form that reads back as the
// same double (std::to_chars), every line ended by '\n'. Empty for n = 0.
std::string formatKeys(const double* keys, int n);

// Keys to read: as many as the file holds.
constexpr std::size_t allKeys = SIZE_MAX;

// Reads the keys of a key file's text into `keys` (replaced). Empty on success; otherwise why
// not, naming the line (counted from 1), and `keys` is left empty. The rules:
// - one finite decimal number per line, as strtod reads it without hexadecimal, infinity or NaN
//   ("3", "-0.5", "1e6", "+2" and ".5" are numbers; "0x10", "inf", "1,5" and "" are not);
// - spaces and tabs around the number are allowed, and so is a CR before the LF (files written
//   on Windows), anywhere else a CR is not; a UTF-8 byte-order mark may open the text;
// - the last line needs no '\n'; an empty line is refused, also at the end;
// - a line is at most 4096 characters long;
// - at least one key, at most 2147483647 (a size is an int).
// `source` starts every message, e.g. the file's name.
std::string parseKeys(std::string_view text, const std::string& source, std::vector<double>& keys);

// Reads the key file at `path` into `keys` (replaced) by parseKeys's rules, as far as `maxKeys`
// keys: the lines after those are not read (nor checked). "-" reads standard input, and the name
// of a descriptor (/dev/stdin, /dev/fd/N) that descriptor, whatever it is (a pipe, a terminal).
// Empty on success; otherwise one line that names the path and why: it cannot be opened (the
// system's reason), is a directory, is not a regular file (a named pipe, a device: those could
// block or never end), is larger than maxBytes when it is read whole (the limit is in the
// message), its text is refused, or the keys read so far leave no memory for more (the message
// says how many were read; `memoryRanOut`, when given, is set, as a run that fails, not a
// refused input).
std::string readKeyFile(const std::string& path, std::size_t maxBytes, std::vector<double>& keys,
                        std::size_t maxKeys = allKeys, bool* memoryRanOut = nullptr);

}  // namespace kestrova
