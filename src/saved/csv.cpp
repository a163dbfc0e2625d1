// The CSV of a run record.
#include "csv.h"

#include <algorithm>
#include <charconv>

namespace kestrova {

std::string shortest(double value) {
    char text[64];
    // Without a format, to_chars picks the shortest text that reads back exactly, and 64 chars
    // hold any double's, so result.ptr marks its end.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string toCsv(const RunRecord& r) {
    const auto& routines = r.routines;
    const std::size_t n = routines.size();
    // Only routines with a sortIndex of zero or more get a count column, and only when the run
    // kept counts; the row loop below reuses this test so columns line up.
    const auto counted = [&](std::size_t i) { return r.counts && routines[i].sortIndex >= 0; };
    std::string csv = "size";
    for (const RecordRoutine& routine : routines)
        csv += "," + routine.column;
    for (std::size_t i = 0; i < n; ++i) {
        if (counted(i)) csv += "," + routines[i].column + "_count";
    }
    if (r.careful) {
        for (const RecordRoutine& routine : routines)
            csv += "," + routine.column + "_min," + routine.column + "_max";
    }
    csv += "\n";
    // For example, 1500 ns becomes 1.5e-06 seconds.
    const auto seconds = [](double ns) { return shortest(ns / 1e9); };
    for (std::size_t k = 0; k < r.sizes.size(); ++k) {
        // recorded takes the size's index k, not the size itself.
        const int size = static_cast<int>(k);
        csv += std::to_string(r.sizes[k]);
        for (std::size_t i = 0; i < n; ++i)
            csv += "," + seconds(r.recorded(static_cast<int>(i), size));
        for (std::size_t i = 0; i < n; ++i) {
            if (!counted(i)) continue;
            const long long count = r.points[i][k].count;
            // A negative count means none was taken: the field stays empty but keeps its comma, so
            // later columns stay aligned.
            csv += "," + (count >= 0 ? std::to_string(count) : std::string());
        }
        if (r.careful) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::vector<double>& wall = r.points[i][k].wall;
                // The fastest and slowest batch wall times of this point, found in one pass.
                const auto [low, high] = std::minmax_element(wall.begin(), wall.end());
                csv += "," + seconds(*low) + "," + seconds(*high);
            }
        }
        csv += "\n";
    }
    return csv;
}

}  // namespace kestrova
