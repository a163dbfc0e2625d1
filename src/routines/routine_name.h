// The rules for a routine's name: what a plug-in may call itself (and so what a saved run may
// name), and the name a plug-in gets when it does not say.
#pragma once

#include <string>

namespace kestrova {

// Longest name a plug-in may take: room in a figure's legend and a summary line beside the
// built-in names (the longest, binaryInsertionSort, has 19 characters).
constexpr int maxRoutineNameLength = 32;

// The rule below in a few words, for messages.
extern const char* const routineNameRule;

// Empty when `name` may name a routine: 1 to maxRoutineNameLength characters, each a letter, a
// digit, '_', '-' or '.', the first a letter or a digit (so it never reads as an option). Names
// go unquoted into CSV headers, JSON keys and comma-separated --routines lists. Otherwise what is
// wrong, worded to follow "the name ...": "is empty", "is longer than 32 characters", "contains
// ','", "contains a space", "contains byte 0x09", "does not start with a letter or a digit".
std::string routineNameProblem(const std::string& name);

// True when two names would read as the same routine: equal after ASCII letters are lowered and
// '_', '-' and '.' dropped (heap_sort, heapSort and Heap-Sort clash). This also keeps a plug-in off
// the CSV's snake_case columns of the built-in routines (quick_sort is quickSort's).
bool routineNamesClash(const std::string& a, const std::string& b);
// The form routineNamesClash compares: two names clash when their keys are equal. For checking
// many names at once through a set of keys.
std::string routineNameKey(const std::string& name);

// The CSV's column of the routine of this name: its name in snake_case, in one style whoever named
// it. Lowercase letters and digits, with '_' for each '_', '-' or '.' and before each capital
// letter that follows a lowercase letter or a digit: insertionSort gives insertion_sort,
// HeapSort2 heap_sort2, quick-sort.v2 quick_sort_v2. Two names with one column clash
// (routineNamesClash), so a run's columns are never two alike; a name that routineNameProblem
// allows needs no quoting in a CSV header.
std::string csvColumn(const std::string& name);

// The name of a plug-in without kestrova_name: the file's name without its folder, a leading
// "lib" (when something follows it) and the first ".so" that ends the name or is followed by '.'
// with what comes after it. libheap_sort.so and libheap_sort.so.1 give heap_sort. Not checked:
// pass the result to routineNameProblem.
std::string defaultRoutineName(const std::string& path);

// `text` fit to quote in a message: bytes outside printable ASCII shown as '?', at most 40
// characters with "..." after a cut.
std::string printableName(const std::string& text);

}  // namespace kestrova
