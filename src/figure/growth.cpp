// The growth view's divisor and what its time axis shows.
#include <cmath>

#include "figure.h"

namespace kestrova {

double growthDivisor(GrowthDivisor per, double keys) {
    if (!(keys > 0)) return NAN;
    switch (per) {
        case GrowthDivisor::n:
            return keys;
        case GrowthDivisor::nLogN:
            // log2 of 1 key is 0: n log n says nothing there.
            return keys > 1 ? keys * std::log2(keys) : NAN;
        case GrowthDivisor::nSquared:
            return keys * keys;
        case GrowthDivisor::none:
            break;
    }
    return 1;
}

std::string growthAxisTitle(GrowthDivisor per, bool brief) {
    const std::string time = brief ? "Time \xC3\xB7 " : "Time per sort \xC3\xB7 ";
    switch (per) {
        case GrowthDivisor::n:
            return time + (brief ? "n" : "n (per key)");
        case GrowthDivisor::nLogN:
            return time + "n log n";
        case GrowthDivisor::nSquared:
            return time + "n\xC2\xB2";
        case GrowthDivisor::none:
            break;
    }
    return brief ? "Time" : "Time per sort";
}

}  // namespace kestrova
