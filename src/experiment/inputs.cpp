#include "inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "routines.h"

namespace kestrova {

namespace {

// One past the largest int: a value below it truncates into the 32-bit signed range.
constexpr double intLimit = 2147483648.0;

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

// Sizes are sampled in ascending order, so the last one is the largest.
int largestSize(double lower, double upper, double points) {
    const int count = static_cast<int>(points);
    return count < 1 ? 0 : sampledSize(lower, upper, stepOf(lower, upper, points), count - 1);
}

}  // namespace

RunLabels runLabels(const RunInputs& in) {
    struct Labels {
        const char* title;
        const char* browserLine;
    };
    static const Labels labels[] = {
        {"Sort Times for Randomly Ordered Files in Range %d to %d", "Random: %d to %d"},
        {"Sort Times for Ordered Files in Range %d to %d", "Ordered: %d to %d"},
        {"Sort Times for Reverse-Ordered Files in Range %d to %d", "Reversed: %d to %d"},
        {"Sort Times for Nearly Sorted Files in Range %d to %d", "Nearly sorted: %d to %d"},
        {"Sort Times for Files of Few Distinct Keys in Range %d to %d", "Few unique: %d to %d"},
        {"Sort Times for Organ-Pipe Files in Range %d to %d", "Organ pipe: %d to %d"},
        {"Sort Times for Sawtooth Files in Range %d to %d", "Sawtooth: %d to %d"},
        {"Sort Times for Files of Equal Keys in Range %d to %d", "Equal keys: %d to %d"},
    };
    static_assert(sizeof labels / sizeof labels[0] == sizeof allKeyOrders / sizeof allKeyOrders[0],
                  "a title and a browser line for every key order");
    const Labels& l = labels[static_cast<int>(in.order)];
    char title[200];
    char line[100];
    std::snprintf(title, sizeof title, l.title, static_cast<int>(in.lower),
                  static_cast<int>(in.upper));
    std::snprintf(line, sizeof line, l.browserLine, static_cast<int>(in.lower),
                  static_cast<int>(in.upper));
    return {title, line};
}

namespace {

const char* const keyOrderNames[] = {"random",     "ordered",    "reversed", "nearly-sorted",
                                     "few-unique", "organ-pipe", "sawtooth", "equal"};
static_assert(sizeof keyOrderNames / sizeof keyOrderNames[0] ==
                  sizeof allKeyOrders / sizeof allKeyOrders[0],
              "a name for every key order");

}  // namespace

const char* keyOrderName(KeyOrder order) {
    return keyOrderNames[static_cast<int>(order)];
}

bool keyOrderFromName(const std::string& name, KeyOrder& order) {
    for (KeyOrder candidate : allKeyOrders) {
        if (name == keyOrderName(candidate)) {
            order = candidate;
            return true;
        }
    }
    return false;
}

bool orderUsesSeed(KeyOrder order) {
    return order == KeyOrder::random || order == KeyOrder::nearlySorted ||
           order == KeyOrder::fewUnique;
}

bool passesGuards(const RunInputs& in) {
    // Raw comparisons, as typed: a NaN fails both tests, so it goes on to be refused as not finite.
    return !(in.upper <= in.lower) && !(in.iterations < 1.0);
}

std::vector<int> sampleSizes(double lower, double upper, double points) {
    const double step = stepOf(lower, upper, points);
    const int count = static_cast<int>(points);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back(sampledSize(lower, upper, step, i));
    return sizes;
}

double runMemoryEstimate(double lower, double upper, double points, double iterations) {
    const double keyBytes = sizeof(double);
    // The allocator's bookkeeping per array: it matters for many copies of a tiny file.
    const double arrayOverhead = 32.0;
    const double reps = std::trunc(iterations);
    const double count = std::max(0.0, std::trunc(points));
    const double copyBytes = keyBytes * largestSize(lower, upper, points) + arrayOverhead;
    const double keyFile = keyBytes * std::trunc(upper);
    // During merge sort's turn the copies and the results it has returned are held together,
    // and the call in progress holds up to one more file's worth in its halves.
    const double sorting = 2.0 * reps * copyBytes + copyBytes + 2.0 * reps * sizeof(double*);
    // The sampled sizes, and the record's size and five times per size in vectors that grow by
    // doubling.
    const double record =
        count * (sizeof(int) + 2.0 * (sizeof(std::uint32_t) + routineCount * sizeof(double)));
    return keyFile + sorting + record;
}

std::string notFiniteRefusal(double lower, double upper, double points, double iterations) {
    const struct {
        const char* label;
        double value;
    } fields[] = {{"File Lower Bound", lower},
                  {"File Upper Bound", upper},
                  {"n Data Points", points},
                  {"Sort Iterations", iterations}};
    for (const auto& field : fields) {
        if (!std::isfinite(field.value))
            return std::string(field.label) + " must be a finite number.";
    }
    return {};
}

std::string runRefusal(double lower, double upper, double points, double iterations,
                       double availableBytes) {
    std::string refusal = notFiniteRefusal(lower, upper, points, iterations);
    if (!refusal.empty()) return refusal;
    if (lower < 0.0) return "File Lower Bound must be 0 or more.";
    if (upper >= intLimit) return "File Upper Bound must be below 2147483648.";
    if (points >= intLimit || points <= -intLimit - 1.0) {
        return "n Data Points must lie between -2147483648 and 2147483647.";
    }
    if (std::trunc(iterations) > maxSortIterations) {
        return "Sort Iterations must be at most 1000000: each iteration sorts its own copy of the "
               "file, and a routine's copies are all held at once.";
    }
    const double needed = runMemoryEstimate(lower, upper, points, iterations);
    if (needed > availableBytes) {
        const double mib = 1024.0 * 1024.0;
        char line[200];
        std::snprintf(line, sizeof line,
                      "File Upper Bound %d, n Data Points %d and Sort Iterations %d need about "
                      "%.0f MiB of memory, but only %.0f MiB are available.",
                      static_cast<int>(upper), static_cast<int>(points),
                      static_cast<int>(iterations), std::ceil(needed / mib),
                      std::floor(availableBytes / mib));
        return line;
    }
    return {};
}

}  // namespace kestrova
