// The program's one way of saying what went wrong.
#include "status.h"

#include <cstdio>

#include "console.h"

namespace kestrova {

void printError(const std::string& message) {
    // A message may quote a saved run's fields, a key file's line or a library's text: no
    // control character of theirs reaches the terminal.
    std::fprintf(stderr, "kestrova-batch: %s\n", terminalText(message).c_str());
}

void printFixedError(const char* message) {
    std::fputs("kestrova-batch: ", stderr);
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
}

}  // namespace kestrova
