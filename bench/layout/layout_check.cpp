// Times the five sort routines from several places in memory, apart from kestrova-batch: its own
// keys, its own clock readings, its own loop. Start by hand (not part of the test run), on one
// processor; bench/layout_check.sh runs it with every library bench/CMakeLists.txt makes:
//
//   taskset -c 0 build/release/bench/layout_check [--sizes 1000,10000] [--rounds 11]
//       [--sorts 9] [--mixed] [--seed 1] [--csv FILE] [LIBRARY.so...]
//
// The placements are the routines linked into this program (libkestrova_sort.a, built as
// kestrova's programs are) and one per LIBRARY: a copy of src/sort/sort.cpp behind a padding of
// code, exporting kestrova_layout_routines. A round times, for every size and routine, --sorts
// single sorts from every placement, the placements taking turns of about a millisecond in
// shuffled order (with --mixed, every routine, size and placement sorts once per sweep, in
// shuffled order). Each sort is of fresh random keys; one during which the thread was switched
// out is made again. A placement's time in a round is the median of its sorts there.
//
// Printed: each routine's offset in its 64-byte line per placement; each placement's time per
// routine and size beside the linked one (the median over the rounds of the rounds' ratios); and
// per variant (the flags the libraries were compiled with) the spread, the slowest placement's
// median time over the fastest's, where each placement's time is the median over the rounds of
// its time divided by the round's median over all placements. --csv writes every round's time
// per placement, routine and size (seconds) for the scripts to compare with kestrova-batch.
//
// Exit 1: a library cannot be loaded or a placement sorts wrong; 2: bad arguments.

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "layout_routines.h"
#include "sort.h"

namespace {

const char* const routineNames[] = {"insertionSort", "binaryInsertionSort", "shellSort",
                                    "mergeSort", "quickSort"};
constexpr int routineCount = 5;

// The gaps the program gives its Shell sort.
const std::vector<int> shellGaps{1093, 364, 121, 40, 13, 4, 1};

struct Placement {
    std::string label;    // "linked", or the library's variant and padding: "aligned+48"
    std::string variant;  // "linked" for the program's own copy
    LayoutRoutines routines;
};

struct Options {
    std::vector<int> sizes{1000, 10000};
    int rounds = 11;
    int sorts = 9;
    std::uint64_t seed = 1;
    bool mixed = false;
    std::string csv;
    std::vector<std::string> libraries;
};

// The code address of routine r of a placement.
const void* address(const LayoutRoutines& p, int r) {
    switch (r) {
        case 0:
            return reinterpret_cast<const void*>(p.insertionSort);
        case 1:
            return reinterpret_cast<const void*>(p.binaryInsertionSort);
        case 2:
            return reinterpret_cast<const void*>(p.shellSort);
        case 3:
            return reinterpret_cast<const void*>(p.mergeSort);
        default:
            return reinterpret_cast<const void*>(p.quickSort);
    }
}

// Sorts keys[0, n) with routine r of p; merge sort's new array is released after the clock stops,
// as kestrova-batch releases it after the turn. Returns the seconds between the clock readings.
double timeOne(const LayoutRoutines& p, int r, double* keys, int n) {
    timespec start{}, stop{};
    double* merged = nullptr;
    clock_gettime(CLOCK_MONOTONIC, &start);
    switch (r) {
        case 0:
            p.insertionSort(keys, n);
            break;
        case 1:
            p.binaryInsertionSort(keys, n);
            break;
        case 2:
            p.shellSort(keys, n, shellGaps);
            break;
        case 3:
            merged = p.mergeSort(keys, n);
            break;
        default:
            p.quickSort(keys, n);
            break;
    }
    clock_gettime(CLOCK_MONOTONIC, &stop);
    if (merged != nullptr) {
        std::copy(merged, merged + n, keys);  // the sorted keys, for the check
        delete[] merged;
    }
    return static_cast<double>(stop.tv_sec - start.tv_sec) +
           static_cast<double>(stop.tv_nsec - start.tv_nsec) * 1e-9;
}

// Context switches of this thread so far, voluntary or not.
long switches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Random keys of the shape kestrova-batch's random order has: 32,768 equally likely values
// spread over 0 ... n, so ties come as often; drawn by another generator.
void freshKeys(std::mt19937_64& engine, double* keys, int n) {
    std::uniform_int_distribution<int> draw(0, 32767);
    for (int k = 0; k < n; ++k)
        keys[k] = draw(engine) / 32767.0 * n;
}

// One sort of fresh keys, timed: a sort during which the thread lost the processor measured other
// work as well and is made again on new keys, up to 20 times (`again` counts them).
double timeFresh(const LayoutRoutines& p, int r, double* keys, int n, std::mt19937_64& engine,
                 long& again) {
    for (int attempt = 0;; ++attempt) {
        freshKeys(engine, keys, n);
        const long before = switches();
        const double seconds = timeOne(p, r, keys, n);
        if (switches() == before || attempt == 20) return seconds;
        ++again;
    }
}

double median(std::vector<double> values) {
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + half, values.end());
    if (values.size() % 2 == 1) return values[half];
    const double upper = values[half];
    return (*std::max_element(values.begin(), values.begin() + half) + upper) / 2;
}

bool parseSizes(const char* text, std::vector<int>& sizes) {
    sizes.clear();
    for (const char* p = text; *p != '\0';) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p || n < 2 || n > 10000000 || (*end != ',' && *end != '\0')) return false;
        sizes.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
    }
    return !sizes.empty();
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--sizes" && hasValue) {
            if (!parseSizes(argv[++i], o.sizes)) return false;
        } else if (a == "--rounds" && hasValue) {
            o.rounds = std::atoi(argv[++i]);
        } else if (a == "--sorts" && hasValue) {
            o.sorts = std::atoi(argv[++i]);
        } else if (a == "--seed" && hasValue) {
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--mixed") {
            o.mixed = true;
        } else if (a == "--csv" && hasValue) {
            o.csv = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            o.libraries.push_back(a);
        }
    }
    return o.rounds >= 1 && o.sorts >= 1;
}

// Loads each library's copy of the routines, kept apart from the others (RTLD_LOCAL).
bool loadPlacements(const std::vector<std::string>& libraries, std::vector<Placement>& out) {
    static const LayoutRoutines linked{"linked",  0,         insertionSort, binaryInsertionSort,
                                       shellSort, mergeSort, quickSort};
    out.push_back({"linked", "linked", linked});
    for (const std::string& path : libraries) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "layout_check: %s\n", dlerror());
            return false;
        }
        void* symbol = dlsym(handle, "kestrova_layout_routines");
        if (symbol == nullptr) {
            std::fprintf(stderr, "layout_check: %s exports no kestrova_layout_routines\n",
                         path.c_str());
            return false;
        }
        const LayoutRoutines* routines = reinterpret_cast<LayoutEntry>(symbol)();
        out.push_back({std::string(routines->variant) + "+" + std::to_string(routines->padding),
                       routines->variant, *routines});
    }
    return true;
}

// Every placement sorts the same keys as std::sort does, before anything is timed.
bool checkPlacements(const std::vector<Placement>& placements, const std::vector<int>& sizes) {
    std::mt19937_64 engine(12345);
    for (const int n : sizes) {
        std::vector<double> keys(static_cast<std::size_t>(n)), work, expected;
        freshKeys(engine, keys.data(), n);
        expected = keys;
        std::sort(expected.begin(), expected.end());
        for (const Placement& p : placements) {
            for (int r = 0; r < routineCount; ++r) {
                work = keys;
                timeOne(p.routines, r, work.data(), n);
                if (work != expected) {
                    std::fprintf(stderr, "layout_check: %s's %s sorts %d keys wrong\n",
                                 p.label.c_str(), routineNames[r], n);
                    return false;
                }
            }
        }
    }
    return true;
}

// times[round][placement][routine * sizes + size]: the median of the round's sorts.
using Times = std::vector<std::vector<std::vector<double>>>;

Times measure(const std::vector<Placement>& placements, const Options& o) {
    const int cells = routineCount * static_cast<int>(o.sizes.size());
    const int count = static_cast<int>(placements.size());
    Times times(o.rounds, std::vector<std::vector<double>>(count, std::vector<double>(cells)));
    std::mt19937_64 keyEngine(o.seed);
    std::mt19937_64 orderEngine(o.seed ^ 0x9e3779b97f4a7c15u);
    const int sizeCount = static_cast<int>(o.sizes.size());
    const int largest = *std::max_element(o.sizes.begin(), o.sizes.end());
    std::vector<double> keys(static_cast<std::size_t>(largest));
    long again = 0;

    // A warm-up: every placement's code and the allocator's memory in use before the first round;
    // and a first estimate of each cell's (routine and size's) time per sort.
    std::vector<double> estimate(cells);
    for (int c = 0; c < cells; ++c) {
        std::vector<double> warm;
        for (const Placement& p : placements) {
            freshKeys(keyEngine, keys.data(), o.sizes[c % sizeCount]);
            warm.push_back(timeOne(p.routines, c / sizeCount, keys.data(), o.sizes[c % sizeCount]));
        }
        estimate[c] = median(warm);
    }

    // A job: one routine and size (a cell) from one placement. By default the placements take
    // turns, in shuffled order, of as many sorts in a row as last about a millisecond (at least
    // one, at most --sorts). In a row, each copy runs as a program's one copy of a routine does:
    // switching copies at every sort of 1,000 keys made some copies of insertion sort a third
    // slower for a whole process. Within a millisecond, the placements compared are timed within
    // moments of each other, as this machine's speed drifts over seconds. Mixed, every job sorts
    // once per sweep, the sweeps shuffled, so that each sort follows some other routine or size,
    // as in a careful run.
    struct Job {
        int placement, cell;
    };
    std::vector<Job> jobs;
    for (int c = 0; c < cells; ++c)
        for (int p = 0; p < count; ++p)
            jobs.push_back({p, c});
    std::vector<std::vector<std::vector<double>>> sorts(count,
                                                        std::vector<std::vector<double>>(cells));
    const auto run = [&](const Job& job) {
        const int r = job.cell / sizeCount;
        const int n = o.sizes[job.cell % sizeCount];
        sorts[job.placement][job.cell].push_back(
            timeFresh(placements[job.placement].routines, r, keys.data(), n, keyEngine, again));
    };
    for (int round = 0; round < o.rounds; ++round) {
        if (o.mixed) {
            for (int k = 0; k < o.sorts; ++k) {
                std::shuffle(jobs.begin(), jobs.end(), orderEngine);
                for (const Job& job : jobs)
                    run(job);
            }
        } else {
            for (int c = 0; c < cells; ++c) {
                const int turn = std::clamp(static_cast<int>(1e-3 / estimate[c]), 1, o.sorts);
                const auto cell = jobs.begin() + c * count;
                for (int done = 0; done < o.sorts; done += turn) {
                    std::shuffle(cell, cell + count, orderEngine);
                    for (auto job = cell; job != cell + count; ++job)
                        for (int k = done; k < std::min(done + turn, o.sorts); ++k)
                            run(*job);
                }
            }
        }
        for (int p = 0; p < count; ++p)
            for (int c = 0; c < cells; ++c) {
                times[round][p][c] = median(sorts[p][c]);
                sorts[p][c].clear();
            }
        std::fprintf(stderr, "\rround %d of %d; %ld sorts made again after a context switch",
                     round + 1, o.rounds, again);
        std::fflush(stderr);
    }
    std::fprintf(stderr, "\n");
    return times;
}

bool writeCsv(const std::string& path, const std::vector<Placement>& placements, const Options& o,
              const Times& times) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "layout_check: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::fprintf(f, "round,placement,variant,padding,routine,offset,size,seconds\n");
    for (int round = 0; round < o.rounds; ++round)
        for (std::size_t p = 0; p < placements.size(); ++p)
            for (int r = 0; r < routineCount; ++r)
                for (std::size_t s = 0; s < o.sizes.size(); ++s) {
                    const LayoutRoutines& routines = placements[p].routines;
                    const auto offset = reinterpret_cast<std::uintptr_t>(address(routines, r)) % 64;
                    std::fprintf(f, "%d,%s,%s,%d,%s,%u,%d,%.9g\n", round + 1,
                                 placements[p].label.c_str(), placements[p].variant.c_str(),
                                 routines.padding, routineNames[r], static_cast<unsigned>(offset),
                                 o.sizes[s], times[round][p][r * o.sizes.size() + s]);
                }
    return std::fclose(f) == 0;
}

void report(const std::vector<Placement>& placements, const Options& o, const Times& times) {
    const int count = static_cast<int>(placements.size());
    const int cells = routineCount * static_cast<int>(o.sizes.size());

    std::printf("offset of each routine in its 64-byte line:\n  %-14s", "placement");
    for (const char* name : routineNames)
        std::printf(" %19s", name);
    std::printf("\n");
    for (const Placement& p : placements) {
        std::printf("  %-14s", p.label.c_str());
        for (int r = 0; r < routineCount; ++r)
            std::printf(" %19u",
                        static_cast<unsigned>(
                            reinterpret_cast<std::uintptr_t>(address(p.routines, r)) % 64));
        std::printf("\n");
    }

    // relative[p][c]: the median over the rounds of the placement's time over the round's median
    // over all placements; drift from round to round cancels.
    std::vector<std::vector<double>> relative(count, std::vector<double>(cells));
    std::vector<std::vector<double>> againstLinked(count, std::vector<double>(cells));
    for (int c = 0; c < cells; ++c) {
        std::vector<std::vector<double>> ratios(count), linkedRatios(count);
        for (int round = 0; round < o.rounds; ++round) {
            std::vector<double> all(count);
            for (int p = 0; p < count; ++p)
                all[p] = times[round][p][c];
            const double middle = median(all);
            for (int p = 0; p < count; ++p) {
                ratios[p].push_back(times[round][p][c] / middle);
                linkedRatios[p].push_back(times[round][p][c] / times[round][0][c]);
            }
        }
        for (int p = 0; p < count; ++p) {
            relative[p][c] = median(ratios[p]);
            againstLinked[p][c] = median(linkedRatios[p]);
        }
    }

    std::printf(
        "\nmedian time of the linked routines (seconds per sort, median over %d rounds of "
        "%d sorts each):\n",
        o.rounds, o.sorts);
    for (int r = 0; r < routineCount; ++r) {
        std::printf("  %-20s", routineNames[r]);
        for (std::size_t s = 0; s < o.sizes.size(); ++s) {
            std::vector<double> v;
            for (int round = 0; round < o.rounds; ++round)
                v.push_back(times[round][0][r * o.sizes.size() + s]);
            std::printf("  %7d keys %.4g", o.sizes[s], median(v));
        }
        std::printf("\n");
    }

    std::printf(
        "\neach placement beside the linked routines (%%, median of the rounds' ratios):\n"
        "  %-14s",
        "placement");
    for (int r = 0; r < routineCount; ++r)
        for (const int n : o.sizes)
            std::printf(" %8.8s@%-6d", routineNames[r], n);
    std::printf("\n");
    for (int p = 1; p < count; ++p) {
        std::printf("  %-14s", placements[p].label.c_str());
        for (int c = 0; c < cells; ++c) {
            const int r = c / static_cast<int>(o.sizes.size());
            const int s = c % static_cast<int>(o.sizes.size());
            std::printf(" %+14.1f ", 100 * (againstLinked[p][r * o.sizes.size() + s] - 1));
        }
        std::printf("\n");
    }

    std::map<std::string, std::vector<int>> variants;
    std::vector<std::string> variantOrder;
    for (int p = 1; p < count; ++p) {
        if (variants.count(placements[p].variant) == 0)
            variantOrder.push_back(placements[p].variant);
        variants[placements[p].variant].push_back(p);
    }
    std::printf(
        "\nspread across placements (slowest median / fastest median); in brackets the "
        "variant's geometric mean beside the linked routines:\n");
    for (const std::string& v : variantOrder) {
        const std::vector<int>& members = variants[v];
        std::printf("  %s (%zu placements)\n", v.c_str(), members.size());
        for (int r = 0; r < routineCount; ++r) {
            std::printf("    %-20s", routineNames[r]);
            for (std::size_t s = 0; s < o.sizes.size(); ++s) {
                const int c = r * static_cast<int>(o.sizes.size()) + static_cast<int>(s);
                double lo = 1e300, hi = 0, logSum = 0;
                std::string slowest, fastest;
                for (const int p : members) {
                    if (relative[p][c] < lo) lo = relative[p][c], fastest = placements[p].label;
                    if (relative[p][c] > hi) hi = relative[p][c], slowest = placements[p].label;
                    logSum += std::log(againstLinked[p][c]);
                }
                std::printf("  %7d keys %.3f (%+5.1f %%)", o.sizes[s], hi / lo,
                            100 * (std::exp(logSum / members.size()) - 1));
            }
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: layout_check [--sizes N,N...] [--rounds R] [--sorts S] [--seed X] "
                     "[--mixed] [--csv FILE] [LIBRARY.so...]\n");
        return 2;
    }
    // The allocator settings of a careful kestrova-batch run: freed memory stays mapped, so merge
    // sort's arrays cost what they cost there, without page faults left over from earlier sorts.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, -1);

    std::vector<Placement> placements;
    if (!loadPlacements(o.libraries, placements) || !checkPlacements(placements, o.sizes)) return 1;
    const Times times = measure(placements, o);
    if (!o.csv.empty() && !writeCsv(o.csv, placements, o, times)) return 1;
    report(placements, o, times);
    return 0;
}
