// Reading the file of a saved run, whoever opens it: --replot, or the control window.
#pragma once

#include <string>

#include "record.h"

namespace kestrova {

// How reading a saved run ended.
enum class RunFileRead {
    read,
    unreadable,  // the file cannot be read: it is missing, a directory, a pipe, a device, ...
    notARun,     // its text is no saved run (readRecord's reason)
};

// Reads the saved run at `path` into `record` (readRecord, as the text comes: memory grows with
// the batches, not with the file); otherwise `why` says why not. Only a regular file is read:
// opening a named pipe would wait for a writer, and /dev/zero never ends.
RunFileRead readSavedRun(const std::string& path, RunRecord& record, std::string& why);

}  // namespace kestrova
