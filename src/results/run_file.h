// Reading the file of a saved run, whoever opens it: --replot, or the control window.
#pragma once

#include <string>

namespace kestrova {

// The text of a saved run; false with the reason in `why`. Only a regular file is read (opening a
// named pipe would wait for a writer, /dev/zero never ends), and at most 64 MiB of it.
bool readSavedRun(const std::string& path, std::string& text, std::string& why);

}  // namespace kestrova
