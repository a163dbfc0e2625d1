// The program's one way of saying what went wrong.
#include "status.h"

#include <cstdio>

namespace kestrova {

void printError(const std::string& message) {
    std::fprintf(stderr, "kestrova-batch: %s\n", message.c_str());
}

}  // namespace kestrova
