// The command line that repeats a run, for its report.
#pragma once

#include <string>

#include "outputs.h"
#include "record.h"

namespace kestrova {

// The command as the run was given it, with the seed it took. A file of 0.2 kept none: then the
// run's inputs and method and these outputs stand for it.
std::string repeatCommand(const RunRecord& record, const OutputRequest& outputs);

// `word` as a POSIX shell reads it back: unchanged when it is plain, else in single quotes.
std::string shellQuoted(const std::string& word);

}  // namespace kestrova
