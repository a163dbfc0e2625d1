// What a run is asked to do: key orders and spacings by name, the labels of a run, and the
// inputs a run refuses.
#include "inputs.h"

#include <cmath>
#include <cstdio>

#include "run_memory.h"
#include "sizes.h"

namespace kestrova {

namespace {

// One past the largest int: a value below it truncates into the 32-bit signed range.
constexpr double intLimit = 2147483648.0;

}  // namespace

// Picks the label row by the order's enum value, so the rows must follow KeyOrder's order; the
// bounds are truncated to int for the %d fields, so lower 1000.7 and upper 10000 on random give
// "Random: 1000 to 10000".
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
    // Adding a key order without a label row here fails to compile instead of indexing past the
    // table.
    static_assert(sizeof labels / sizeof labels[0] == sizeof allKeyOrders / sizeof allKeyOrders[0],
                  "a title and a browser line for every key order");
    const Labels& l = labels[static_cast<int>(in.order)];
    // snprintf cuts a formatted line off at the buffer's size rather than writing past it.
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

// Indexes by the enum value; the static_assert above keeps a name for every order.
const char* keyOrderName(KeyOrder order) {
    return keyOrderNames[static_cast<int>(order)];
}

// Exact, case-sensitive match against each order's name in enum order, so "Random" or
// "nearly_sorted" is rejected and `order` keeps its value.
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

const char* spacingName(Spacing spacing) {
    return spacing == Spacing::geometric ? "geometric" : "linear";
}

bool spacingFromName(const std::string& name, Spacing& spacing) {
    for (Spacing candidate : {Spacing::linear, Spacing::geometric}) {
        if (name == spacingName(candidate)) {
            spacing = candidate;
            return true;
        }
    }
    return false;
}

// Equal bounds fail too: lower 5 and upper 5 give upper <= lower, and 0.5 iterations give
// iterations < 1.
bool passesGuards(const RunInputs& in) {
    // Raw comparisons, as typed: a NaN fails both tests, so it goes on to be refused as not finite.
    return !(in.upper <= in.lower) && !(in.iterations < 1.0);
}

// The fields are checked in this fixed order, so upper = infinity with iterations = NaN names only
// the upper bound.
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

// Finiteness comes first so the comparisons below see real numbers; each later test then names the
// first range that fails.
std::string rangeRefusal(double lower, double upper, double points, double iterations) {
    std::string refusal = notFiniteRefusal(lower, upper, points, iterations);
    if (!refusal.empty()) return refusal;
    if (lower < 0.0) return "File Lower Bound must be 0 or more.";
    // Keeps trunc(upper), the key file's length, within int.
    if (upper >= intLimit) return "File Upper Bound must be below 2147483648.";
    // Negative points are accepted down to just above -2147483649, so -2147483648.5 truncates to
    // -2147483648 and passes.
    if (points >= intLimit || points <= -intLimit - 1.0) {
        return "n Data Points must lie between -2147483648 and 2147483647.";
    }
    // Compared after truncation: 1000000.9 iterations counts as 1000000 and passes, 1000001 is
    // refused.
    if (std::trunc(iterations) > maxSortIterations) {
        return "Sort Iterations must be at most 1000000: each iteration sorts its own copy of the "
               "file, and a routine's copies are all held at once.";
    }
    return {};
}

std::string runRefusal(double lower, double upper, double points, double iterations,
                       double availableBytes) {
    // The memory estimate is looked at only once the ranges hold, which also keeps the int casts
    // in the message within range.
    const std::string refusal = rangeRefusal(lower, upper, points, iterations);
    if (!refusal.empty()) return refusal;
    const double needed = windowMemoryEstimate(lower, upper, points, iterations);
    // Needed and available are both compared in bytes; the message rounds the need up and the
    // supply down to whole MiB, so a need of 1.5 MiB against 1.9 MiB available prints 2 and 1.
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
