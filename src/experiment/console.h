// Where a run's lines go.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrova {

// `text` as a terminal may show it inside one line: every control character (C0, DEL, and C1,
// U+0080 to U+009F, as UTF-8) and every byte that is not part of valid UTF-8 becomes '?', so that
// a name or a field quoted from a file cannot move the cursor, set the window's title, clear the
// screen or break the line. Printable UTF-8 (é, µ, –) stays as it is.
std::string terminalText(std::string_view text);

// Where a run's lines go. Progress lines ("Sorting", "Done with sort") can be silenced; notices
// (refusals, out of memory, interruption) cannot. Every line is flushed as it is written. When a
// write fails (a closed pipe, a full disk), one line says so on stderr and the console writes no
// more, while the run goes on.
class Console {
public:
    explicit Console(std::FILE* out, bool progress = true) : out_(out), progress_(progress) {}
    void progress(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void notice(const std::string& line);
    bool failed() const { return failed_; }

private:
    void write(const char* text);

    std::FILE* out_;
    bool progress_;
    bool failed_ = false;
};

}  // namespace kestrova
