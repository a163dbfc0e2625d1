// kestrova-batch's options: the table, parsed once into a Request, and the checks CLI11 cannot
// express.
#pragma once

#include <string>

#include "request.h"

namespace kestrova {

// Parses argv into `request`. Returns -1 to go on, or the status to exit with; --help, --version
// and usage errors have printed their text.
int parseOptions(int argc, const char* const* argv, Request& request);

// "WxH" into its sides; false when the text is not of that shape. A side too long for an int
// reads as the int limit of its sign, which the callers' bounds then refuse.
bool parseSize(const std::string& text, int& w, int& h);

// Empty when no two of the request's files collide: an output that would overwrite an input
// (--keys, --replot, a --routine library) or another output, or two outputs through one
// descriptor ("-" and /dev/stdout are both standard output); otherwise the line that says which.
// Links and paths like "sub/../a.csv" are followed, also to a file that does not exist yet.
std::string fileClash(const Request& request);

}  // namespace kestrova
