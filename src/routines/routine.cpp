// The table of the five built-in routines, and the routines of a run made from it and from
// plug-ins.
#include "routine.h"

#include "SortGraph.h"
#include "sort.h"
#include "turn.h"

namespace kestrova {

namespace {

// Each routine's timed turn: a direct call of the routine per copy, so that the five are timed
// without a call through a pointer. Not inline in the table, where a lambda per entry would hide
// which routine each one is.
TurnTime timeInsertionSort(const Routine&, Turn& turn, int size, const std::vector<int>&,
                           clockid_t clock) {
    return turn.timeEach(clock, [&](int r) { insertionSort(turn.copy(r), size); });
}

TurnTime timeBinaryInsertionSort(const Routine&, Turn& turn, int size, const std::vector<int>&,
                                 clockid_t clock) {
    return turn.timeEach(clock, [&](int r) { binaryInsertionSort(turn.copy(r), size); });
}

TurnTime timeShellSort(const Routine&, Turn& turn, int size, const std::vector<int>& gaps,
                       clockid_t clock) {
    return turn.timeEach(clock, [&](int r) { shellSort(turn.copy(r), size, gaps); });
}

TurnTime timeMergeSort(const Routine&, Turn& turn, int size, const std::vector<int>&,
                       clockid_t clock) {
    return turn.timeEach(clock, [&](int r) { turn.result(r) = mergeSort(turn.copy(r), size); });
}

TurnTime timeQuickSort(const Routine&, Turn& turn, int size, const std::vector<int>&,
                       clockid_t clock) {
    return turn.timeEach(clock, [&](int r) { quickSort(turn.copy(r), size); });
}

// A plug-in's turn: one call through its entry point per copy, read once before the interval.
TurnTime timePlugin(const Routine& routine, Turn& turn, int size, const std::vector<int>&,
                    clockid_t clock) {
    const SortFunction sort = routine.pluginSort;
    return turn.timeEach(clock, [&](int r) { sort(turn.copy(r), size); });
}

void countInsertionSort(double* keys, int n, const std::vector<int>&, long long& count) {
    insertionSortCount(keys, n, count);
}
void countBinaryInsertionSort(double* keys, int n, const std::vector<int>&, long long& count) {
    binaryInsertionSortCount(keys, n, count);
}
void countShellSort(double* keys, int n, const std::vector<int>& gaps, long long& count) {
    shellSortCount(keys, n, gaps, count);
}
void countMergeSort(double* keys, int n, const std::vector<int>&, long long& count) {
    delete[] mergeSortCount(keys, n, count);
}
void countQuickSort(double* keys, int n, const std::vector<int>&, long long& count) {
    quickSortCount(keys, n, count);
}

}  // namespace

const std::vector<BuiltinRoutine>& builtinTable() {
    static const std::vector<BuiltinRoutine> table = {
        {"insertionSort", "insertion_sort", "Insertion Sort", timeInsertionSort, countInsertionSort,
         &SortGraph::addisTime, false},
        {"binaryInsertionSort", "binary_insertion_sort", "Binary Insertion Sort",
         timeBinaryInsertionSort, countBinaryInsertionSort, &SortGraph::addbisTime, false},
        {"shellSort", "shell_sort", "Shell Sort", timeShellSort, countShellSort,
         &SortGraph::addssTime, false},
        {"mergeSort", "merge_sort", "Merge Sort", timeMergeSort, countMergeSort,
         &SortGraph::addmsTime, true},
        {"quickSort", "quick_sort", "Quick Sort", timeQuickSort, countQuickSort,
         &SortGraph::addqsTime, false},
    };
    return table;
}

const BuiltinRoutine* Routine::builtin() const {
    return sortIndex >= 0 ? &builtinTable()[sortIndex] : nullptr;
}

std::vector<Routine> builtinRoutines() {
    std::vector<Routine> routines;
    const std::vector<BuiltinRoutine>& table = builtinTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        routines.push_back({table[i].name, table[i].column, table[i].label, static_cast<int>(i),
                            table[i].time, nullptr});
    }
    return routines;
}

Routine pluginRoutine(const std::string& name, SortFunction sort, const std::string& label) {
    return {name, name, label.empty() ? name : label, -1, timePlugin, sort};
}

std::string routineLabelProblem(const std::string& label) {
    if (label.empty()) return "is empty";
    if (label.size() > maxRoutineLabelBytes) return "is longer than 48 bytes";
    for (std::size_t i = 0; i < label.size();) {
        const unsigned char c = static_cast<unsigned char>(label[i]);
        if (c < 0x20 || c == 0x7f) return "contains a control character";
        // The bytes that follow a lead byte: 0 for ASCII, 1 to 3 for longer characters.
        const int follow = c < 0x80             ? 0
                           : (c & 0xE0) == 0xC0 ? 1
                           : (c & 0xF0) == 0xE0 ? 2
                           : (c & 0xF8) == 0xF0 ? 3
                                                : -1;
        if (follow < 0 || c == 0xC0 || c == 0xC1) return "is not UTF-8";
        if (i + static_cast<std::size_t>(follow) >= label.size()) return "is not UTF-8";
        for (int k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(label[i + k]) & 0xC0) != 0x80) return "is not UTF-8";
        }
        // U+0080 to U+009F: the control characters of the second range.
        if (c == 0xC2 && static_cast<unsigned char>(label[i + 1]) < 0xA0)
            return "contains a control character";
        i += 1 + follow;
    }
    return {};
}

int builtinIndex(const std::string& name) {
    const std::vector<BuiltinRoutine>& table = builtinTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (name == table[i].name) return static_cast<int>(i);
    }
    return -1;
}

const std::vector<int>& shellGaps() {
    static const std::vector<int> gaps{1093, 364, 121, 40, 13, 4, 1};
    return gaps;
}

}  // namespace kestrova
