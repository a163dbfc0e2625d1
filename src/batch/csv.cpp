#include "csv.h"

#include <charconv>

using kestrova::routineCount;

namespace {

// The CSV's names of the routines, in sort index order.
const char* const csvNames[routineCount] = {"insertion_sort", "binary_insertion_sort", "shell_sort",
                                            "merge_sort", "quick_sort"};

}  // namespace

std::string shortest(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string toCsv(const BatchReport& r) {
    std::string csv = "size";
    for (const char* name : csvNames)
        csv += std::string(",") + name;
    if (r.method.counts) {
        for (const char* name : csvNames)
            csv += std::string(",") + name + "_count";
    }
    if (r.method.careful) {
        for (const char* name : csvNames)
            csv += std::string(",") + name + "_min," + name + "_max";
    }
    csv += "\n";
    const SortGraph& sg = *r.record;
    for (std::size_t k = 0; k < sg.keySizes.size(); ++k) {
        const kestrova::SizeMeasurement& m = (*r.sizes)[k];
        csv += std::to_string(sg.keySizes[k]);
        for (int i = 0; i < routineCount; ++i)
            csv += "," + shortest(timesOf(sg, i)[k]);
        if (r.method.counts) {
            for (int i = 0; i < routineCount; ++i)
                csv += "," + std::to_string(m.counts[i]);
        }
        if (r.method.careful) {
            for (int i = 0; i < routineCount; ++i)
                csv += "," + shortest(m.minWall[i]) + "," + shortest(m.maxWall[i]);
        }
        csv += "\n";
    }
    return csv;
}
