// The console of a run: lines flushed as they are written, and one notice when it fails.
#include "console.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace kestrova {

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
