/*
 * Works out the sizes a run samples. Geometric spacing puts sizes at equal ratios between the
 * truncated ends, and linear spacing hands the job to sampleSizes.
 */
#include "spacing.h"

#include <algorithm>
#include <cmath>

#include "inputs.h"

namespace kestrova {

std::vector<int> geometricSizes(double lower, double upper, int points) {
    const double first = std::trunc(lower), last = std::trunc(upper);
    std::vector<int> sizes;
    sizes.reserve(points > 0 ? points : 0);
    // One step in log space. For lower 10, upper 1000 and 3 points, the ratio is ln(100) / 2, so
    // the middle size is round(10 * e^ln10) = 100, giving 10, 100, 1000.
    const double ratio = points > 1 ? std::log(last / first) / (points - 1) : 0.0;
    for (int i = 0; i < points; ++i) {
        // The ends exactly, whatever the rounding of exp and log in between.
        const double size = i == 0            ? first
                            : i == points - 1 ? last
                                              : std::round(first * std::exp(ratio * i));
        // Rounding cannot push a middle size past an end.
        sizes.push_back(static_cast<int>(std::clamp(size, first, last)));
    }
    return sizes;
}

std::vector<int> plannedSizes(Spacing spacing, double lower, double upper, double points) {
    if (spacing == Spacing::geometric)
        return geometricSizes(lower, upper, static_cast<int>(points));
    return sampleSizes(lower, upper, points);
}

}  // namespace kestrova
