// How kestrova-batch ends and how it says why.
#pragma once

#include <string>

// Exit statuses, as --help lists them. A signal that ends or stops the program gives 128 + its
// number (signals.h): 130 for SIGINT, 143 for SIGTERM.
enum BatchStatus { batchDone = 0, batchFailed = 1, batchUsage = 2, batchInterrupted = 130 };

// One line on stderr, "kestrova-batch: " and the message.
void usageLine(const std::string& message);
