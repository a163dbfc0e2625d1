// Parses, then hands plain values to the same run the control window starts.
#include "batch.h"
#include "signals.h"

int main(int argc, char** argv) {
    BatchOptions options;
    const int status = parseOptions(argc, argv, options);
    if (status >= 0) return status;  // --help, --version: 0; usage errors: 2
    installInterruptHandlers();
    return runBatch(options);  // 0, 1, 2 or 130
}
