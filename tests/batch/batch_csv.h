// What the tests of kestrova-batch share: the five routines' columns, and its CSV read back.
#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "folder.h"

using Json = nlohmann::json;
using Args = std::vector<std::string>;

// The five routines' columns, in the order of their sort index.
inline const char* const routines[] = {"insertion_sort", "binary_insertion_sort", "shell_sort",
                                       "merge_sort", "quick_sort"};
inline constexpr int routineCount = 5;
inline const std::string timesHeader =
    "size,insertion_sort,binary_insertion_sort,shell_sort,merge_sort,quick_sort";

// A CSV as kestrova-batch writes it: LF line ends, a header, one row per size.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    int column(const std::string& name) const {
        const auto at = std::find(header.begin(), header.end(), name);
        return at == header.end() ? -1 : static_cast<int>(at - header.begin());
    }
    std::vector<std::string> columnText(const std::string& name) const {
        std::vector<std::string> values;
        const int c = column(name);
        for (const auto& row : rows)
            values.push_back(c >= 0 && c < static_cast<int>(row.size()) ? row[c] : "");
        return values;
    }
    double number(std::size_t row, const std::string& name) const {
        return std::stod(rows.at(row).at(column(name)));
    }
};

inline Csv readCsv(const std::string& text) {
    EXPECT_EQ(text.find('\r'), std::string::npos) << "CSV lines end in LF only";
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << "the last line ends in LF";
    Csv csv;
    const std::vector<std::string> lines = split(text, '\n');
    if (lines.empty()) return csv;
    csv.header = split(lines[0], ',');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        csv.rows.push_back(split(lines[i], ','));
        EXPECT_EQ(csv.rows.back().size(), csv.header.size()) << "row " << i;
    }
    return csv;
}

inline std::vector<int> sizesOf(const Csv& csv) {
    std::vector<int> sizes;
    for (const std::string& text : csv.columnText("size"))
        sizes.push_back(std::stoi(text));
    return sizes;
}
