/*
 * Turns a batch report into CSV text: a header row, then one row per measured size, with the same
 * column groups in the same order on every row. Each routine gets a seconds column. Routines with
 * tallies get count columns, and careful runs add min and max columns. All times pass through
 * shortest(), so equal doubles always give equal bytes.
 */
#include "csv.h"

#include <charconv>

std::string shortest(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string toCsv(const BatchReport& r) {
    const auto& routines = r.routines;
    const std::size_t n = routines.size();
    // A column gets a tally only when the run kept counts and the routine is one of the built-in
    // sorts (index ≥ 0); plug-ins never get a _count column.
    const auto counted = [&](std::size_t i) { return r.counts && routines[i].index >= 0; };
    std::string csv = "size";
    for (const ReportRoutine& routine : routines)
        csv += "," + routine.column;
    for (std::size_t i = 0; i < n; ++i) {
        if (counted(i)) csv += "," + routines[i].column + "_count";
    }
    if (r.careful) {
        for (const ReportRoutine& routine : routines)
            csv += "," + routine.column + "_min," + routine.column + "_max";
    }
    csv += "\n";
    const auto seconds = [](double ns) { return shortest(ns / 1e9); };
    for (std::size_t k = 0; k < r.measured.sizes.size(); ++k) {
        // k is the size's position in measured.sizes, not the key count; recorded() is looked up
        // by that position.
        const int size = static_cast<int>(k);
        csv += std::to_string(r.measured.sizes[k]);
        for (std::size_t i = 0; i < n; ++i)
            csv += "," + seconds(r.recorded(static_cast<int>(i), size));
        for (std::size_t i = 0; i < n; ++i) {
            if (!counted(i)) continue;
            const long long count = r.measured.points[i][k].count;
            // A negative count leaves the cell empty, so the row keeps its column count.
            csv += "," + (count >= 0 ? std::to_string(count) : std::string());
        }
        if (r.careful) {
            for (std::size_t i = 0; i < n; ++i)
                csv += "," + seconds(r.stats[i][k].min) + "," + seconds(r.stats[i][k].max);
        }
        csv += "\n";
    }
    return csv;
}
