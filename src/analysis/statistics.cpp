// Aggregates of a point's batches and the noise of their median.
#include "statistics.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

// median sorts its own copy and averages the middle pair when the count is even; aggregate adds
// the extremes, mean, sample deviation and their ratio, and medianLogError gives the median's
// noise on the log scale. median and aggregate need a non-empty list.
double median(std::vector<double> values) {
    const std::size_t n = values.size();
    std::sort(values.begin(), values.end());
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

Aggregates aggregate(const std::vector<double>& values) {
    Aggregates a;
    const double n = static_cast<double>(values.size());
    a.median = median(values);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    a.min = *low;
    a.max = *high;
    double sum = 0;
    for (double v : values)
        sum += v;
    a.mean = sum / n;
    if (values.size() > 1) {
        double squares = 0;
        for (double v : values)
            squares += (v - a.mean) * (v - a.mean);
        a.stddev = std::sqrt(squares / (n - 1));
    }
    a.cv = a.mean != 0 ? a.stddev / a.mean : 0;
    return a;
}

double medianLogError(const std::vector<double>& batches) {
    const std::size_t k = batches.size();
    if (k < 2) return 0;
    double mean = 0;
    for (double b : batches)
        mean += std::log(b > 0 ? b : 1e-300);
    mean /= static_cast<double>(k);
    double squares = 0;
    for (double b : batches) {
        const double d = std::log(b > 0 ? b : 1e-300) - mean;
        squares += d * d;
    }
    const double spread = std::sqrt(squares / static_cast<double>(k - 1));
    // Example: 4 batches with a log spread of 0.1 give 1.2533 * 0.1 / 2 ≈ 0.063.
    return 1.2533 * spread / std::sqrt(static_cast<double>(k));
}

}  // namespace kestrova
