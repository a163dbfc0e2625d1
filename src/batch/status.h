// How kestrova-batch ends and how it says why.
#pragma once

#include <string>

// Exit statuses, as --help lists them.
enum BatchStatus { batchDone = 0, batchFailed = 1, batchUsage = 2, batchInterrupted = 130 };

// One line on stderr, "kestrova-batch: " and the message.
void usageLine(const std::string& message);
