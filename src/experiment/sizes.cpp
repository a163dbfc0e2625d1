// The sizes a run samples: the control window's even steps and the geometric ones.
#include "sizes.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

// Size i of a run; lower >= 0, upper > lower and i < trunc(points).
int sampledSize(double lower, double upper, double step, int i) {
    // With one data point the step is infinite and 0 * step has no value: the first size is
    // trunc(lower) for every count.
    const double offset = i == 0 ? 0.0 : std::trunc(i * step);
    // In exact arithmetic trunc(lower) + trunc(i * step) <= trunc(upper), since lower >= 0 and
    // i <= points - 1. Rounding of the step and of i * step can still lift the last size by one
    // when upper lies just below a whole number (0 to 27601.999999999996 in 49 points ends at
    // 27602), and the key file ends at trunc(upper): hold the size there. So no size exceeds
    // dataSize, and no size is negative.
    return static_cast<int>(std::min(std::trunc(lower) + offset, std::trunc(upper)));
}

double stepOf(double lower, double upper, double points) {
    return (upper - lower) / (points - 1.0);
}

}  // namespace

std::vector<int> sampleSizes(double lower, double upper, double points) {
    const double step = stepOf(lower, upper, points);
    const int count = static_cast<int>(points);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back(sampledSize(lower, upper, step, i));
    return sizes;
}

int largestSampledSize(double lower, double upper, double points) {
    // Sizes are sampled in ascending order, so the last one is the largest.
    const int count = static_cast<int>(points);
    return count < 1 ? 0 : sampledSize(lower, upper, stepOf(lower, upper, points), count - 1);
}

std::vector<int> geometricSizes(double lower, double upper, int points) {
    const double first = std::trunc(lower), last = std::trunc(upper);
    std::vector<int> sizes;
    sizes.reserve(points > 0 ? points : 0);
    const double ratio = points > 1 ? std::log(last / first) / (points - 1) : 0.0;
    for (int i = 0; i < points; ++i) {
        // The ends exactly, whatever the rounding of exp and log in between.
        const double size = i == 0            ? first
                            : i == points - 1 ? last
                                              : std::round(first * std::exp(ratio * i));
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
