// The words a run's figure and report share.
#include "run_words.h"

#include <cmath>
#include <cstdio>

#include "units.h"

namespace kestrova {

// Gives one of three forms: not careful, careful with one batch, or careful with several. Only the
// last names intervals or ranges, chosen by `ratios`. For example, 9 batches of 4 sorts reads
// "Careful: 9 batches", the multiplication sign, then "4 sorts per point, …".
std::string methodWords(const RunRecord& r, bool ratios) {
    const std::string sorts = sortCount(r.inputs.iterations);
    if (!r.careful) {
        return "The control window's way: one batch of " + sorts + " of identical copies per point";
    }
    const int batches = r.batches;
    if (batches == 1) return "Careful: 1 batch of " + sorts + " per point";
    return "Careful: " + std::to_string(batches) + " batches \xC3\x97 " + sorts + " per point, " +
           (ratios ? std::string("ratios with 95 % intervals")
                   : std::string("median with min") + enDash + "max");
}

namespace {

// "2025-01-31T12:00:00+01:00" reads "2025-01-31 12:00".
std::string shortDate(const std::string& iso) {
    // Takes the first ten characters and the five after the T. Anything shorter, or without a T at
    // index 10, is shown as recorded.
    if (iso.size() >= 16 && iso[10] == 'T') return iso.substr(0, 10) + " " + iso.substr(11, 5);
    return iso;
}

}  // namespace

std::string keyWords(const RunRecord& r) {
    if (!r.keysFile.empty()) return "the keys of " + r.keysFile;
    // Reversed order has its own words; every other order uses keyOrderName.
    if (r.inputs.order == KeyOrder::reversed) return "reverse-ordered keys";
    return std::string(keyOrderName(r.inputs.order)) + " keys";
}

std::string typedNumber(double value) {
    char text[64];
    // Whole numbers below 1e15 in magnitude print without a point. Anything else prints with 17
    // significant digits, which reads back to the same double: 4 gives "4", 2.5 gives "2.5".
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.17g", value);
    }
    return text;
}

std::string sortCount(double iterations) {
    // Singular only for exactly 1.
    return typedNumber(iterations) + (iterations == 1 ? " sort" : " sorts");
}

std::string keyRange(const std::vector<int>& sizes) {
    if (sizes.empty()) return "no sizes";
    const std::string first = formatCount(sizes.front());
    // One size names just that size. More name the first and last as stored, e.g. sizes {1000,
    // 5000, 10000} give "1,000 to 10,000 keys".
    if (sizes.size() == 1) return first + " keys";
    return first + " to " + formatCount(sizes.back()) + " keys";
}

std::string runTitle(const RunRecord& r) {
    return "Time per sort of " + keyWords(r) + ", " + keyRange(r.sizes);
}

bool hasRanges(const RunRecord& r) {
    return r.careful && r.batches > 1;
}

std::string runSubtitle(const RunRecord& r, bool ratios) {
    std::string text = methodWords(r, ratios);
    // The seed appears only for generated keys in an order that uses it; a missing seed reads 0.
    if (r.keysFile.empty() && orderUsesSeed(r.inputs.order))
        text += middleDot + std::string("seed ") + std::to_string(r.inputs.seed.value_or(0));
    if (!r.machine.date.empty()) text += middleDot + shortDate(r.machine.date);
    if (!r.machine.cpuModel.empty()) text += middleDot + r.machine.cpuModel;
    return text;
}

}  // namespace kestrova
