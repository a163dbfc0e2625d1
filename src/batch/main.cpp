// Parses, then hands plain values to the same run the control window starts.
#include "batch.h"
#include "descriptors.h"
#include "output_file.h"
#include "signals.h"

int main(int argc, char** argv) {
    // Before any file is opened: a closed stderr would otherwise be a temporary output file's
    // number, and the progress lines would go into that file.
    if (kestrova::reserveStandardDescriptors() & (1 << 1)) OutputFile::standardOutputClosed();
    BatchOptions options;
    const int status = parseOptions(argc, argv, options);
    if (status >= 0) return status;  // --help, --version: 0; usage errors: 2
    installSignalHandlers();
    return runBatch(options);  // 0, 1, 2, or 128 + the signal that ended it
}
