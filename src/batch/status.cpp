#include "status.h"

#include <cstdio>

void usageLine(const std::string& message) {
    std::fprintf(stderr, "kestrova-batch: %s\n", message.c_str());
}
