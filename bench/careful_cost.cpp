// Google Benchmark timing the sorts a careful run times, the way its users time them: each
// routine at each size, ITERATIONS sorts of fresh random keys per repetition, BATCHES
// repetitions. The yardstick of what a careful run costs beside its sorts (bench/long_turns.sh).
//   build/release/bench/careful_cost LOWER UPPER POINTS ITERATIONS BATCHES ROUTINE... [GB flags]
// The sizes are spaced evenly from LOWER to UPPER, as kestrova-batch's default spacing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sort.h"

namespace {

const std::vector<int> shell = {1093, 364, 121, 40, 13, 4, 1};

// Sorts, and returns the array it allocated (mergeSort) or nullptr.
double* sortBy(const std::string& routine, double* keys, int size) {
    if (routine == "insertionSort") insertionSort(keys, size);
    if (routine == "binaryInsertionSort") binaryInsertionSort(keys, size);
    if (routine == "shellSort") shellSort(keys, size, shell);
    if (routine == "quickSort") quickSort(keys, size);
    return routine == "mergeSort" ? mergeSort(keys, size) : nullptr;
}

void timeSort(benchmark::State& state, std::string routine) {
    const int size = static_cast<int>(state.range(0));
    std::mt19937 generator(static_cast<unsigned>(size));
    const std::unique_ptr<double[]> work(new double[size]);
    for (auto _ : state) {
        // Fresh keys for every sort, made outside the timed interval.
        for (int k = 0; k < size; ++k)
            work[k] = static_cast<double>(generator() % 32768);
        const auto start = std::chrono::steady_clock::now();
        double* result = sortBy(routine, work.get(), size);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
        const auto stop = std::chrono::steady_clock::now();
        delete[] result;
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: careful_cost LOWER UPPER POINTS ITERATIONS BATCHES ROUTINE... "
                     "[--benchmark_...]\n");
        return 2;
    }
    const int lower = std::atoi(argv[1]), upper = std::atoi(argv[2]);
    const int points = std::atoi(argv[3]), iterations = std::atoi(argv[4]);
    const int batches = std::atoi(argv[5]);
    int at = 6;
    for (; at < argc && std::strncmp(argv[at], "--", 2) != 0; ++at) {
        for (int p = 0; p < points; ++p) {
            const int size = points == 1 ? lower : lower + (upper - lower) * p / (points - 1);
            benchmark::RegisterBenchmark(
                (std::string(argv[at]) + "/" + std::to_string(size)).c_str(), timeSort,
                std::string(argv[at]))
                ->Arg(size)
                ->UseManualTime()
                ->Iterations(iterations)
                ->Repetitions(batches)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Google Benchmark's own flags after ours.
    argv[at - 1] = argv[0];
    int rest = argc - at + 1;
    benchmark::Initialize(&rest, argv + at - 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
