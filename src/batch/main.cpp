// kestrova-batch: parses its options into a request, then hands it to the work.
#include "batch.h"
#include "descriptors.h"
#include "options.h"
#include "output_file.h"
#include "signals.h"

int main(int argc, char** argv) {
    // Before any file is opened: a closed stderr would otherwise be a temporary output file's
    // number, and the progress lines would go into that file.
    kestrova::OutputFile::programStarted(kestrova::reserveStandardDescriptors());
    kestrova::Request request;
    const int status = kestrova::parseOptions(argc, argv, request);
    if (status >= 0) return status;  // --help, --version: 0; usage errors: 2
    kestrova::installSignalHandlers();
    return kestrova::runBatch(request);  // 0, 1, 2, or 128 + the signal that ended it
}
