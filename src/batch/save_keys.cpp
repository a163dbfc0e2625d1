// The keys of a run, made again and written as a key file.
#include "save_keys.h"

#include <cstdio>
#include <new>

#include "key_file.h"
#include "keys.h"
#include "sizes.h"
#include "status.h"

namespace kestrova {

// With user keys, n is trunc(--upper), which readGivenKeys kept within the file's length. For
// example, 500 keys with --upper 500.7 give n = 500.
bool saveKeys(OutputFile& file, const RunRecord& record, const std::vector<double>& givenKeys) {
    std::string error;
    try {
        const RunInputs& in = record.inputs;
        const int n = static_cast<int>(in.upper);
        std::vector<double> keys;
        if (!record.keysFile.empty()) {
            keys.assign(givenKeys.begin(), givenKeys.begin() + n);
        } else {
            keys.resize(static_cast<std::size_t>(n));
            // The seed must be set: it is the seed the run took, which started wrote into the
            // record.
            fillKeys(in.order, keys.data(), n, in.upper, *in.seed);
            if (orderDependsOnLength(in.order)) {
                // The largest size the run was planned for, also when it stopped before it.
                const std::vector<int> sizes =
                    plannedSizes(record.spacing, in.lower, in.upper, in.points);
                // An empty plan of sizes gives 0 keys. Otherwise the largest size's own keys are
                // made from the full set and replace it in the file.
                const int largest = sizes.empty() ? 0 : sizes.back();
                std::vector<double> own(static_cast<std::size_t>(largest));
                fillSizeKeys(in.order, own.data(), largest, keys.data(), in.upper, *in.seed);
                keys = std::move(own);
                std::fprintf(stderr,
                             "%s keys are made per size: %s holds the largest size's, %d keys.\n",
                             keyOrderName(in.order), file.path().c_str(), largest);
            }
        }
        if (file.commit(formatKeys(keys.data(), static_cast<int>(keys.size())), error)) return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    printError("cannot write " + file.path() + ": " + error);
    return false;
}

}  // namespace kestrova
