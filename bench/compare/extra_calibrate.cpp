// Two plug-ins timed against each other without kestrova-batch: at each size, OTHER's time over
// BASE's, both sorting the same fresh keys in turn, each first as often as the other, the median
// of 21 rounds. The ratio a comparison of the two should find.
//
//   taskset -c 0 build/release/bench/extra_calibrate BASE.so OTHER.so SIZE...
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Sort = void (*)(double*, int);

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::vector<double> freshKeys(std::mt19937& random, int n) {
    std::uniform_int_distribution<int> key(0, 32767);
    std::vector<double> keys(static_cast<std::size_t>(n));
    for (double& k : keys)
        k = key(random);
    return keys;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Sort load(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(1);
    }
    return reinterpret_cast<Sort>(dlsym(library, "kestrova_sort"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: extra_calibrate BASE.so OTHER.so SIZE...\n");
        return 2;
    }
    const Sort base = load(argv[1]), other = load(argv[2]);
    std::mt19937 random(2);
    for (int a = 3; a < argc; ++a) {
        const int n = std::atoi(argv[a]);
        // Enough sorts per round that the clock's resolution does not matter, and 21 rounds.
        const int sorts = std::max(1, 2000000 / std::max(1, n));
        std::vector<double> ratios;
        for (int round = 0; round < 21; ++round) {
            double time[2] = {0, 0};
            for (int s = 0; s < sorts; ++s) {
                const std::vector<double> keys = freshKeys(random, n);
                for (int k = 0; k < 2; ++k) {
                    const int who = (round + s + k) % 2;  // each first in turn
                    std::vector<double> copy = keys;
                    const auto start = Clock::now();
                    (who == 0 ? base : other)(copy.data(), n);
                    time[who] += seconds(start, Clock::now());
                }
            }
            ratios.push_back(time[1] / time[0]);
        }
        std::printf("%d %.4f\n", n, median(ratios));
    }
    return 0;
}
