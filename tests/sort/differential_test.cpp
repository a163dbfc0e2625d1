// Every routine on every input of one table, against the standard library and reference models
// written from the description of the steps; and the quickSort model against a worked partition.
#include <numeric>
#include <random>

#include "sort_support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Reference models, written straight from the description of the steps.

// quickSort as described: recursion into every left piece, a loop over right pieces, the pivot read
// from a[0] throughout. Unbounded depth, so only for moderate sizes. Logs every partition.
struct Partition {
    int start;  // of the piece, in the whole array
    int size;
    int pivot;   // final position of the pivot, in the whole array
    Keys after;  // the piece right after its partition
};

void quickSortModel(double* a, int size, int start, bool counting, long long& count,
                    std::vector<Partition>* log) {
    for (;;) {
        if (size <= 3) {
            if (counting) {
                insertionSortCount(a, size, count);
            } else {
                insertionSort(a, size);
            }
            return;
        }
        const int mid = size / 2;
        if ((a[mid] - a[size - 1]) * (a[mid] - a[0]) < 0) {
            std::swap(a[mid], a[0]);
            count += 4;
        } else if ((a[size - 1] - a[mid]) * (a[size - 1] - a[0]) < 0) {
            std::swap(a[size - 1], a[0]);
            count += 6;
        }
        int i = 1;
        int j = size - 1;
        for (;;) {
            while (a[i] < a[0] && i < size - 1) {
                ++i;
                ++count;
            }
            while (a[j] > a[0]) {
                --j;
                ++count;
            }
            if (a[i] == a[j] && i != j) {
                ++i;
                ++count;
            } else {
                std::swap(a[i], a[j]);
                count += 3;
            }
            if (!(i < j)) break;
        }
        std::swap(a[i], a[j]);
        std::swap(a[j], a[0]);
        count += 6;
        if (log) log->push_back({start, size, start + j, Keys(a, a + size)});
        quickSortModel(a, j, start, counting, count, log);
        a += j + 1;
        start += j + 1;
        size -= j + 1;
    }
}

// mergeSort's effect on its input: pieces of up to 5 keys sorted in place, stably.
void sortRunsLikeMergeSort(double* a, int size) {
    if (size <= 5) {
        std::stable_sort(a, a + size);
        return;
    }
    sortRunsLikeMergeSort(a, size / 2);
    sortRunsLikeMergeSort(a + size / 2, size - size / 2);
}

// ---------------------------------------------------------------------------------------------
// Differential tests: every routine on every input of one table.

struct Input {
    std::string name;
    Keys keys;
};

std::vector<Input> buildInputs() {
    std::vector<Input> inputs;
    // Every arrangement, equal keys included, of the sizes around both cut-overs (3 | 4 for
    // quickSort, 5 | 6 for mergeSort) and the smallest gaps; -0.0 and 0.0 are equal keys that can
    // be told apart.
    auto everySequence = [&inputs](const Keys& alphabet, int size) {
        int total = 1;
        for (int k = 0; k < size; ++k)
            total *= sizeOf(alphabet);
        for (int code = 0; code < total; ++code) {
            Keys keys(size);
            for (int k = 0, rest = code; k < size; ++k, rest /= sizeOf(alphabet)) {
                keys[k] = alphabet[rest % sizeOf(alphabet)];
            }
            inputs.push_back({"sequence " + show(keys), keys});
        }
    };
    for (int size = 0; size <= 7; ++size)
        everySequence({-0.0, 0.0, 1.0, 2.0}, size);
    everySequence({-0.0, 0.0, 1.0}, 8);
    Keys permutation = {1, 2, 3, 4, 5, 6, 7, 8};
    do {
        inputs.push_back({"permutation " + show(permutation), permutation});
    } while (std::next_permutation(permutation.begin(), permutation.end()));

    // Larger files on both sides of the gaps, in every order the program generates and some more.
    unsigned seed = 1;
    for (const int size : {13, 14, 40, 41, 121, 122, 364, 365, 1093, 1094}) {
        const std::string keys = " " + std::to_string(size) + " keys";
        Keys ordered(size);
        std::iota(ordered.begin(), ordered.end(), 1.0);
        inputs.push_back({"ordered" + keys, ordered});
        inputs.push_back({"reversed" + keys, Keys(ordered.rbegin(), ordered.rend())});
        Keys organPipe(size);
        for (int k = 0; k < size; ++k)
            organPipe[k] = std::min(k, size - 1 - k);
        inputs.push_back({"organ pipe" + keys, organPipe});
        inputs.push_back({"all equal" + keys, Keys(size, 7.0)});
        auto seeded = [&](const char* what, const Keys& alphabet) {
            std::mt19937 generator(seed);
            Keys random(size);
            for (double& key : random) {
                key = alphabet.empty() ? static_cast<double>(generator() % 32768)
                                       : alphabet[generator() % alphabet.size()];
            }
            inputs.push_back({what + keys + ", mt19937 seed " + std::to_string(seed), random});
            ++seed;
        };
        seeded("random 0..32767", {});
        seeded("three distinct values", {1.0, 2.0, 3.0});
        seeded("zeros of both signs among ones", {-0.0, 0.0, 1.0, -1.0});
    }
    return inputs;
}

const std::vector<Input>& inputs() {
    static const std::vector<Input> table = buildInputs();
    return table;
}

// What a routine must produce for one input.
struct Expected {
    Keys sorted;
    std::optional<Keys> leftBehind;
    std::optional<long long> count;
};

Keys stableSorted(Keys keys) {
    std::stable_sort(keys.begin(), keys.end());
    return keys;
}

Expected expectStable(const Keys& keys) {
    return {stableSorted(keys), {}, {}};
}
Expected expectSorted(const Keys& keys) {
    Keys sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    return {sorted, {}, {}};
}
Expected expectMergeSort(const Keys& keys) {
    Keys runs = keys;
    sortRunsLikeMergeSort(runs.data(), sizeOf(runs));
    return {stableSorted(keys), runs, {}};
}
// Every key is taken exactly once: 4 per left key, 6 per right key, whatever the keys.
Expected expectMergeCount(const Keys& keys) {
    const long long half = sizeOf(keys) / 2;
    return {stableSorted(keys), {}, 4 * half + 6 * (sizeOf(keys) - half)};
}
Expected expectQuickSort(const Keys& keys) {
    Keys model = keys;
    long long count = 0;
    quickSortModel(model.data(), sizeOf(model), 0, false, count, nullptr);
    return {model, {}, {}};
}
Expected expectQuickSortCount(const Keys& keys) {
    Keys model = keys;
    long long count = 0;
    quickSortModel(model.data(), sizeOf(model), 0, true, count, nullptr);
    return {model, {}, count};
}

struct Routine {
    const char* name;
    Adapter run;
    Expected (*expect)(const Keys&);
    bool bitExact;   // the order of equal keys is fixed, so compare bit patterns
    bool takesRuns;  // a merge: called on the input's two halves, each sorted stably
};

const Routine routines[] = {
    {"insertionSort", inPlace<insertionSort>, expectStable, true, false},
    {"binaryInsertionSort", inPlace<binaryInsertionSort>, expectStable, true, false},
    {"shellSort", inPlace<shellSortShell>, expectSorted, false, false},
    // Left first on equal keys: merging the stably sorted halves gives the stable sort of the
    // whole.
    {"merge", runMerge, expectStable, true, true},
    {"mergeSort", runMergeSort, expectMergeSort, true, false},
    // The model shares its small-piece sorter with quickSort; bit-exact equality then means the
    // same partitions, in every piece.
    {"quickSort", inPlace<quickSort>, expectQuickSort, true, false},
    {"insertionSortCount", inPlaceCount<insertionSortCount>, expectSorted, false, false},
    {"binaryInsertionSortCount", inPlaceCount<binaryInsertionSortCount>, expectStable, true, false},
    {"shellSortCount", inPlaceCount<shellSortCountShell>, expectSorted, false, false},
    {"mergeCount", runMergeCount, expectMergeCount, true, true},
    {"mergeSortCount", runMergeSortCount, expectMergeSort, false, false},
    {"quickSortCount", inPlaceCount<quickSortCount>, expectQuickSortCount, true, false},
};

TEST(SortRoutines, AgreeWithTheStandardLibraryAndTheModels) {
    for (const Routine& routine : routines) {
        SCOPED_TRACE(routine.name);
        int failures = 0;
        for (const Input& input : inputs()) {
            Outcome outcome;
            if (routine.takesRuns) {
                const auto half = input.keys.begin() + sizeOf(input.keys) / 2;
                outcome = routine.run(stableSorted(Keys(input.keys.begin(), half)),
                                      stableSorted(Keys(half, input.keys.end())));
            } else {
                outcome = routine.run(input.keys, {});
            }
            const Expected expected = routine.expect(input.keys);
            auto same = routine.bitExact ? sameBits : sameValuesSameKeys;
            ::testing::AssertionResult sorted = same(outcome.sorted, expected.sorted);
            ::testing::AssertionResult leftBehind =
                expected.leftBehind ? same(outcome.leftBehind, *expected.leftBehind)
                                    : ::testing::AssertionSuccess();
            const bool countOk = !expected.count || outcome.count == *expected.count;
            if (!sorted || !leftBehind || !countOk) {
                ADD_FAILURE() << input.name << "\n  result: " << sorted.message()
                              << "\n  input left behind: " << leftBehind.message()
                              << "\n  tally: " << outcome.count << " want "
                              << expected.count.value_or(outcome.count);
                if (++failures == 3) break;  // the first few tell the story
            }
        }
    }
}

// The model is what proves quickSort's partitions, so it must itself follow the worked partition
// of 16 reversed keys; quickSort and its twin must then agree with it there too.
TEST(QuickSort, ModelFollowsTheWorkedPartitionOfSixteenReversedKeys) {
    Keys keys(16);
    std::iota(keys.rbegin(), keys.rend(), 1.0);
    const Keys input = keys;
    long long modelCount = 0;
    std::vector<Partition> log;
    quickSortModel(keys.data(), 16, 0, true, modelCount, &log);

    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].pivot, 7);
    EXPECT_TRUE(sameBits(log[0].after, {7, 1, 2, 3, 4, 5, 6, 8, 16, 9, 10, 11, 12, 13, 14, 15}));
    // Left piece 7 -> 5 -> 3 keys (3 goes to insertion sort), then the right piece 8 -> 6 -> 4.
    std::vector<int> sizes;
    for (const Partition& partition : log)
        sizes.push_back(partition.size);
    EXPECT_EQ(sizes, (std::vector<int>{16, 7, 5, 8, 6, 4}));

    EXPECT_TRUE(sameBits(inPlace<quickSort>(input, {}).sorted, keys));
    const Outcome counted = inPlaceCount<quickSortCount>(input, {});
    EXPECT_TRUE(sameBits(counted.sorted, keys));
    EXPECT_EQ(counted.count, modelCount);
}

}  // namespace
