// The rule for a routine's name, its clashes, and the name a plug-in gets from its file.
#include "routine_name.h"

#include <cstdio>

namespace kestrova {

namespace {

// ASCII ranges only, so no byte of another encoding ever counts as a letter or a digit.
bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isNameCharacter(char c) {
    return isLetterOrDigit(c) || c == '_' || c == '-' || c == '.';
}

}  // namespace

const char* const routineNameRule =
    "a name is 1 to 32 letters, digits, '_', '-' or '.', the first a letter or a digit";

// Checks run in a fixed order: length first, then each character up to the first bad one, then the
// first character. So "-x" passes the character loop, since '-' is a name character, and only
// fails the last check.
std::string routineNameProblem(const std::string& name) {
    if (name.empty()) return "is empty";
    if (name.size() > static_cast<std::size_t>(maxRoutineNameLength)) {
        char line[80];
        std::snprintf(line, sizeof line, "is longer than %d characters", maxRoutineNameLength);
        return line;
    }
    for (char c : name) {
        if (isNameCharacter(c)) continue;
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ') return "contains a space";
        char line[40];
        // Printable ASCII is quoted as itself and any other byte is shown in hex: a tab gives
        // "contains byte 0x09".
        if (byte > 0x20 && byte < 0x7f) {
            std::snprintf(line, sizeof line, "contains '%c'", c);
        } else {
            std::snprintf(line, sizeof line, "contains byte 0x%02x", byte);
        }
        return line;
    }
    if (!isLetterOrDigit(name[0])) return "does not start with a letter or a digit";
    return "";
}

// Only ASCII capitals are lowered; other bytes pass unchanged. "Heap-Sort" and "heap_sort" both
// give "heapsort".
std::string routineNameKey(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '_' || c == '-' || c == '.') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool routineNamesClash(const std::string& a, const std::string& b) {
    return routineNameKey(a) == routineNameKey(b);
}

// Underscores come only after a lowercase letter or a digit, so runs of capitals stay joined:
// "HTTPSort" gives "httpsort", while "HeapSort2" gives "heap_sort2".
std::string csvColumn(const std::string& name) {
    std::string column;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        const char before = i > 0 ? name[i - 1] : '\0';
        const bool afterLowerOrDigit =
            (before >= 'a' && before <= 'z') || (before >= '0' && before <= '9');
        if (c == '-' || c == '.' || c == '_') {
            column += '_';
        } else if (upper) {
            if (afterLowerOrDigit) column += '_';
            column += static_cast<char>(c - 'A' + 'a');
        } else {
            column += c;
        }
    }
    return column;
}

// The search keeps going past a ".so" that is inside a word: ".sort.so" skips the match at 0,
// because 'r' follows it, and cuts at 5, giving ".sort".
std::string defaultRoutineName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 3 && name.compare(0, 3, "lib") == 0) name.erase(0, 3);
    for (std::size_t at = name.find(".so"); at != std::string::npos;
         at = name.find(".so", at + 1)) {
        if (at + 3 == name.size() || name[at + 3] == '.') {
            name.erase(at);
            break;
        }
    }
    return name;
}

// Cuts by bytes, so a multibyte character at the cut becomes '?' bytes. The "..." appears only
// when something was dropped.
std::string printableName(const std::string& text) {
    constexpr std::size_t longest = 40;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        out += (byte >= 0x20 && byte < 0x7f) ? text[i] : '?';
    }
    if (text.size() > longest) out += "...";
    return out;
}

}  // namespace kestrova
