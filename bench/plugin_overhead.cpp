// What the plug-in path costs, and what the result check costs beside a sort. Start by hand (not
// part of the test run), on one processor:
//
//   taskset -c 0 build/release/bench/plugin_overhead [ROUNDS [PLUGIN.so]]
//
// The plug-in is kestrova's own quick sort built as a shared library (examples/quick-sort),
// loaded through the same loader as --routine. In every round the built-in quickSort and the
// plug-in each sort the same fresh random keys, in alternating order (built-in first in even
// rounds), ROUNDS rounds (31 by default, at least 21); the figure is the ratio of their fastest
// rounds. At 10,000 keys a turn is 20 sorts of 20 files, so the clock's resolution does not
// matter; at 1,000,000 keys one sort. Then the check that a run makes after each turn, outside
// the timed interval, beside the fastest quick sort of the same keys: with a sorted reference
// (firstWrongPosition, one pass), making that reference (std::sort of a copy), and with the
// fingerprint taken when fresh keys are made (keyPrint, then looksSorted on the result).
//
// Exit 1: the plug-in cannot be loaded or sorts wrong; 2: bad arguments.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "keys.h"
#include "plugins.h"
#include "routine.h"
#include "sort.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start, Clock::time_point stop) {
    return std::chrono::duration<double>(stop - start).count();
}

// Fresh keys for one turn: `files` random files of n keys, seeded by round and file.
std::vector<std::vector<double>> makeFiles(int n, int files, unsigned round) {
    std::vector<std::vector<double>> out(files, std::vector<double>(n));
    for (int f = 0; f < files; ++f)
        kestrova::fillRandom(out[f].data(), n, n, 1000003u * round + 7919u * f + 1u);
    return out;
}

// Seconds per sort of one turn: every file sorted once, copies made before the clock starts.
template <typename Sort>
double timeTurn(const std::vector<std::vector<double>>& files, Sort sort,
                std::vector<std::vector<double>>& copies) {
    copies = files;
    const auto start = Clock::now();
    for (auto& keys : copies)
        sort(keys.data(), static_cast<int>(keys.size()));
    const auto stop = Clock::now();
    return seconds(start, stop) / static_cast<double>(copies.size());
}

struct Minima {
    double builtin = 1e300, plugin = 1e300;
    double reference = 1e300, wrongPosition = 1e300, print = 1e300, looksSorted = 1e300;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 31;
    const std::string path = argc > 2 ? argv[2] : KESTROVA_QUICK_SORT_PLUGIN;
    if (rounds < 1 || argc > 3) {
        std::fprintf(stderr, "usage: plugin_overhead [ROUNDS [PLUGIN.so]]\n");
        return 2;
    }
    kestrova::Plugins plugins;
    const std::string refusal = plugins.load(path, [] {
        std::vector<std::string> names;
        for (const kestrova::Routine& r : kestrova::builtinRoutines())
            names.push_back(r.name);
        return names;
    }());
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    const kestrova::SortFunction pluginSort = plugins.routines()[0].sort;
    const auto builtinSort = [](double* keys, int n) { quickSort(keys, n); };

    std::printf("%s (%s) beside the built-in quickSort, %d alternating rounds\n",
                plugins.routines()[0].name.c_str(), path.c_str(), rounds);
    std::printf("%10s %12s %12s %8s | check beside the sort: %9s %9s %9s %9s\n", "keys",
                "built-in ms", "plug-in ms", "ratio", "reference", "position", "print", "looks");
    for (const int n : {10000, 1000000}) {
        const int files = n <= 10000 ? 20 : 1;
        Minima m;
        std::vector<std::vector<double>> builtinOut, pluginOut;
        // Round 0 warms caches, the allocator and the processor's clock, and is not counted.
        for (int round = 0; round <= rounds; ++round) {
            const auto input = makeFiles(n, files, static_cast<unsigned>(round));
            double b, p;
            if (round % 2 == 0) {
                b = timeTurn(input, builtinSort, builtinOut);
                p = timeTurn(input, pluginSort, pluginOut);
            } else {
                p = timeTurn(input, pluginSort, pluginOut);
                b = timeTurn(input, builtinSort, builtinOut);
            }
            // Both must be right and agree before a time counts.
            for (int f = 0; f < files; ++f) {
                const auto start = Clock::now();
                const std::vector<double> reference = kestrova::sortedReference(input[f].data(), n);
                const auto made = Clock::now();
                const int wrong =
                    kestrova::firstWrongPosition(reference.data(), pluginOut[f].data(), n);
                const auto compared = Clock::now();
                const kestrova::KeyPrint print = kestrova::keyPrint(input[f].data(), n);
                const auto printed = Clock::now();
                const bool looks = kestrova::looksSorted(pluginOut[f].data(), n, print);
                const auto looked = Clock::now();
                if (wrong >= 0 || !looks || pluginOut[f] != builtinOut[f]) {
                    std::fprintf(stderr, "the plug-in sorted %d keys wrong at %d\n", n, wrong);
                    return 1;
                }
                if (round == 0) continue;
                m.reference = std::min(m.reference, seconds(start, made));
                m.wrongPosition = std::min(m.wrongPosition, seconds(made, compared));
                m.print = std::min(m.print, seconds(compared, printed));
                m.looksSorted = std::min(m.looksSorted, seconds(printed, looked));
            }
            if (round == 0) continue;
            m.builtin = std::min(m.builtin, b);
            m.plugin = std::min(m.plugin, p);
        }
        const double pct = 100.0 / m.builtin;
        std::printf("%10d %12.4f %12.4f %8.4f | %27.1f%% %8.1f%% %8.1f%% %8.1f%%\n", n,
                    m.builtin * 1e3, m.plugin * 1e3, m.plugin / m.builtin, m.reference * pct,
                    m.wrongPosition * pct, m.print * pct, m.looksSorted * pct);
    }
    std::printf(
        "reference: std::sort of a copy of the input, once per input; position: "
        "firstWrongPosition;\nprint: keyPrint of the input; looks: looksSorted of the result. "
        "Each as %% of the fastest built-in sort.\n");
    return 0;
}
