// How kestrova-batch ends, and the one way it says why.
#pragma once

#include <string>

namespace kestrova {

// Exit statuses, as --help lists them. A signal that ends or stops the program gives 128 + its
// number (signals.h): 130 for SIGINT, 143 for SIGTERM.
// statusSlower: --fail-if-slower found a routine slower than its base by more than it allows.
// statusUnjudged: it found none, but some routine and size it was asked to judge could not be
// (too few batches there, or times that cannot be times): a gate that could not look does not pass.
enum Status {
    statusDone = 0,
    statusFailed = 1,
    statusUsage = 2,
    statusSlower = 3,
    statusUnjudged = 4
};

// One line on stderr, "kestrova-batch: " and the message: a refusal, an output that cannot be
// written, a routine that sorted wrongly. Control characters in it are shown as '?'
// (terminalText), since it may quote a file's content.
void printError(const std::string& message);
// The same for a fixed message of the program's own, without allocating: memory may have run out.
void printFixedError(const char* message);

}  // namespace kestrova
