// Sets each timed routine beside an independent implementation of the same steps, written here,
// and beside std::sort. Both do the same comparisons, moves and allocations on the same keys, so
// what separates their times is how the library's code is built, not what it does. Start by hand
// (not part of the test run):
//
//   build/release/bench/sort_compare [ROUNDS]
//       each routine and its reference, alternately, ROUNDS times (21 by default) on the same
//       random keys; prints the fastest round of each, and of std::sort (std::merge beside
//       merge), in milliseconds
//   build/release/bench/sort_compare --once ROUTINE library|reference
//       one call of one side, for an exact instruction count under
//       valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measureOnce*'
//       ("Collected" in its summary; bench/count_instructions.sh runs every routine)
//
// Before timing, every pair must agree bit for bit on the sorted keys (and, for mergeSort, on
// the runs it leaves in its input); the program exits 1 if one does not. Exit 2: bad arguments.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "sort.h"

namespace {
namespace reference {

// The steps of the five routines, written again from their description. Nothing here calls the
// library; the helpers are inline and local to this file, so that the compiler can inline them at
// every call.

inline void insertion(double* a, int n) {
    for (double* p = a + 1; p < a + n; ++p) {
        const double key = *p;
        double* q = p;
        for (; q > a && q[-1] > key; --q)
            *q = q[-1];
        *q = key;
    }
}

void binaryInsertion(double* a, int n) {
    for (int i = 1; i < n; ++i) {
        const double key = a[i];
        int lo = 0;
        int hi = i;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (key < a[mid])
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == i) continue;
        for (int k = i; k > lo; --k)
            a[k] = a[k - 1];
        a[lo] = key;
    }
}

void shell(double* a, int n, const std::vector<int>& gaps) {
    for (const int h : gaps) {
        if (h >= n) continue;
        for (double* p = a + h; p < a + n; p += h) {
            const double key = *p;
            double* q = p;
            for (; q - a >= h && q[-h] > key; q -= h)
                *q = q[-h];
            *q = key;
        }
    }
}

inline double* merge(const double* l, const double* r, int nl, int nr) {
    double* out = new double[nl + nr];
    int i = 0;
    int j = 0;
    for (int k = 0; k < nl + nr; ++k) {
        if (j == nr)
            out[k] = l[i++];
        else if (i == nl)
            out[k] = r[j++];
        else if (l[i] <= r[j])
            out[k] = l[i++];
        else
            out[k] = r[j++];
    }
    return out;
}

// Plain owning pointers, as the steps read them: whatever the library's release on a failed
// allocation cost would show as a difference here.
double* mergeSort(double* a, int n) {
    if (n <= 5) {
        double* out = new double[n];
        insertion(a, n);
        std::copy(a, a + n, out);
        return out;
    }
    const int h = n / 2;
    double* l = mergeSort(a, h);
    double* r = mergeSort(a + h, n - h);
    double* out = merge(l, r, h, n - h);
    delete[] l;
    delete[] r;
    return out;
}

void quickSort(double* a, int n) {
    while (n > 3) {
        const int m = n / 2;
        if ((a[m] - a[n - 1]) * (a[m] - a[0]) < 0)
            std::swap(a[m], a[0]);
        else if ((a[n - 1] - a[m]) * (a[n - 1] - a[0]) < 0)
            std::swap(a[n - 1], a[0]);
        const double pivot = a[0];
        int i = 1;
        int j = n - 1;
        do {
            while (a[i] < pivot && i < n - 1)
                ++i;
            while (a[j] > pivot)
                --j;
            if (a[i] == a[j] && i != j)
                ++i;
            else
                std::swap(a[i], a[j]);
        } while (i < j);
        std::swap(a[i], a[j]);
        std::swap(a[j], a[0]);
        // The smaller piece by recursion, the larger by the loop: the library's bounded depth.
        if (j <= n - j - 1) {
            quickSort(a, j);
            a += j + 1;
            n -= j + 1;
        } else {
            quickSort(a + j + 1, n - j - 1);
            n = j;
        }
    }
    insertion(a, n);
}

}  // namespace reference

// The gap list the program hands to shellSort.
const std::vector<int> gaps = {1093, 364, 121, 40, 13, 4, 1};

// Every routine in one shape: `keys` is the work array, `size` its length; merge takes its halves
// [0, size / 2) and [size / 2, size). Returns the array the routine allocated, or nullptr.
using Sort = double* (*)(double* keys, int size);

double* libInsertion(double* a, int n) {
    insertionSort(a, n);
    return nullptr;
}
double* libBinaryInsertion(double* a, int n) {
    binaryInsertionSort(a, n);
    return nullptr;
}
double* libShell(double* a, int n) {
    shellSort(a, n, gaps);
    return nullptr;
}
double* libMerge(double* a, int n) {
    return merge(a, a + n / 2, n / 2, n - n / 2);
}
double* libQuick(double* a, int n) {
    quickSort(a, n);
    return nullptr;
}
double* refInsertion(double* a, int n) {
    reference::insertion(a, n);
    return nullptr;
}
double* refBinaryInsertion(double* a, int n) {
    reference::binaryInsertion(a, n);
    return nullptr;
}
double* refShell(double* a, int n) {
    reference::shell(a, n, gaps);
    return nullptr;
}
double* refMerge(double* a, int n) {
    return reference::merge(a, a + n / 2, n / 2, n - n / 2);
}
double* refQuick(double* a, int n) {
    reference::quickSort(a, n);
    return nullptr;
}
double* stdSort(double* a, int n) {
    std::sort(a, a + n);
    return nullptr;
}
double* stdMerge(double* a, int n) {
    double* out = new double[n];
    std::merge(a, a + n / 2, a + n / 2, a + n, out);
    return out;
}

struct Pair {
    const char* name;
    Sort library;
    Sort reference;
    Sort standard;  // the standard library's routine for the same job, for scale
    int size;
    bool sortedHalves;  // merge: the input is two ascending runs
};

// Quadratic routines at 20,000 keys (tens of milliseconds), the n log n ones at 500,000.
const Pair pairs[] = {
    {"insertionSort", libInsertion, refInsertion, stdSort, 20000, false},
    {"binaryInsertionSort", libBinaryInsertion, refBinaryInsertion, stdSort, 20000, false},
    {"shellSort", libShell, refShell, stdSort, 20000, false},
    {"merge", libMerge, refMerge, stdMerge, 500000, true},
    {"mergeSort", mergeSort, reference::mergeSort, stdSort, 500000, false},
    {"quickSort", libQuick, refQuick, stdSort, 500000, false},
};

// Random keys 0 to 32767, like the program's, from a fixed seed.
std::vector<double> makeKeys(const Pair& pair) {
    std::mt19937 generator(12345);
    std::vector<double> keys(pair.size);
    for (double& key : keys)
        key = static_cast<double>(generator() % 32768);
    if (pair.sortedHalves) {
        std::stable_sort(keys.begin(), keys.begin() + pair.size / 2);
        std::stable_sort(keys.begin() + pair.size / 2, keys.end());
    }
    return keys;
}

// Kept out of line so that callgrind's --toggle-collect can count exactly one call.
__attribute__((noinline)) double* measureOnce(Sort sort, double* keys, int size) {
    return sort(keys, size);
}

// Seconds of one call on a fresh copy of `keys`; the copy and the release of a returned array
// stay outside the clock, as in the program's timing.
double timeOnce(Sort sort, const std::vector<double>& keys, std::vector<double>& work) {
    std::copy(keys.begin(), keys.end(), work.begin());
    const auto start = std::chrono::steady_clock::now();
    double* result = sort(work.data(), static_cast<int>(work.size()));
    const auto stop = std::chrono::steady_clock::now();
    delete[] result;
    return std::chrono::duration<double>(stop - start).count();
}

// What one call leaves: the array it returned (or its work array) and its work array.
std::pair<std::vector<double>, std::vector<double>> outcome(Sort sort,
                                                            const std::vector<double>& keys) {
    std::vector<double> work = keys;
    double* result = sort(work.data(), static_cast<int>(work.size()));
    if (result == nullptr) return {work, work};
    const int length = static_cast<int>(keys.size());
    std::vector<double> returned(result, result + length);
    delete[] result;
    return {returned, work};
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

int compare(int rounds) {
    std::printf("%-20s %7s %12s %12s %7s %12s\n", "routine", "keys", "library ms", "reference ms",
                "ratio", "std ms");
    for (const Pair& pair : pairs) {
        const std::vector<double> keys = makeKeys(pair);
        const auto library = outcome(pair.library, keys);
        const auto reference = outcome(pair.reference, keys);
        if (!sameBits(library.first, reference.first) ||
            !sameBits(library.second, reference.second)) {
            std::fprintf(stderr, "%s: the library and the reference disagree\n", pair.name);
            return 1;
        }
        std::vector<double> work(keys.size());
        double lib = 1e30;
        double ref = 1e30;
        double standard = 1e30;
        for (int round = 0; round < rounds; ++round) {
            // Alternate which side goes first, so neither always inherits the other's cache.
            if (round % 2 == 0) {
                lib = std::min(lib, timeOnce(pair.library, keys, work));
                ref = std::min(ref, timeOnce(pair.reference, keys, work));
            } else {
                ref = std::min(ref, timeOnce(pair.reference, keys, work));
                lib = std::min(lib, timeOnce(pair.library, keys, work));
            }
            standard = std::min(standard, timeOnce(pair.standard, keys, work));
        }
        std::printf("%-20s %7d %12.3f %12.3f %7.4f %12.3f\n", pair.name, pair.size, lib * 1e3,
                    ref * 1e3, lib / ref, standard * 1e3);
        std::fflush(stdout);
    }
    return 0;
}

int usage(const char* problem) {
    std::fprintf(stderr,
                 "sort_compare: %s\n"
                 "usage: sort_compare [ROUNDS]\n"
                 "       sort_compare --once ROUTINE library|reference\n"
                 "ROUTINE: insertionSort binaryInsertionSort shellSort merge mergeSort "
                 "quickSort\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--once") == 0) {
        if (argc != 4) return usage("--once takes a routine and a side");
        const bool library = std::strcmp(argv[3], "library") == 0;
        if (!library && std::strcmp(argv[3], "reference") != 0) {
            return usage("the side must be library or reference");
        }
        for (const Pair& pair : pairs) {
            if (std::strcmp(pair.name, argv[2]) != 0) continue;
            std::vector<double> keys = makeKeys(pair);
            delete[] measureOnce(library ? pair.library : pair.reference, keys.data(), pair.size);
            return 0;
        }
        return usage("no such routine");
    }
    if (argc > 2) return usage("too many arguments");
    int rounds = 21;
    if (argc == 2) {
        char* end = nullptr;
        const long value = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || value < 1 || value > 1000) {
            return usage("ROUNDS must be a whole number from 1 to 1000");
        }
        rounds = static_cast<int>(value);
    }
    return compare(rounds);
}
