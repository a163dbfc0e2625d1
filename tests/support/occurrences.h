// How often a word stands in a text: the figure's, the report's and the batch's words, counted.
#pragma once

#include <string>

// Occurrences of `word` in `text`, overlapping ones included.
inline int count(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}
