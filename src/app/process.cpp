// What the program sets up about its process: broken pipes ignored, toolkit warnings said once.
#include "process.h"

#include <FL/Fl.H>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

namespace kestrova {

void ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

namespace {

void printWarningOnce(const char* format, ...) {
    static std::set<std::string> said;
    char text[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written < 0 || !said.insert(text).second) return;
    std::fprintf(stderr, "%s\n", text);
}

}  // namespace

void warnOnce() {
    Fl::warning = printWarningOnce;
}

}  // namespace kestrova
