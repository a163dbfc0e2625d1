#include "measure.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "check.h"
#include "progress.h"
#include "schedule.h"
#include "sort.h"

namespace kestrova {

char sortingNow[128] = "";

namespace {

struct Interrupted {};
// Thrown after a turn whose result was wrong; caught by measure.
struct WrongResult {
    std::string what;
};

void stopIfInterrupted() {
    if (interruptRequested) throw Interrupted{};
}

class Run {
public:
    Run(MeasurePlan& plan, Console& console, Measurements& out)
        : plan_(plan),
          console_(console),
          out_(out),
          reps_(static_cast<int>(plan.inputs.iterations)) {}

    void window();
    void careful();
    // Sizes whose every routine (and count, by the control window's method) is done.
    std::size_t complete() const { return complete_; }

private:
    // Copies for one turn at size index k, and the fingerprint of each copy's keys. Careful runs
    // of an order made from the seed sort fresh keys: batch b, repetition r sorts key file
    // b * reps + r of the draws that follow the key file's, the same keys for every routine of
    // that batch. Otherwise every copy is of the size's keys.
    void fill(Turn& turn, int k, int batch, std::vector<KeyPrint>& prints);
    // Key file f's keys at size `size`, for fresh keys.
    void fillFresh(double* keys, int size, std::uint64_t file) const;
    // The keys size index k sorts copies of: a prefix of the key file, or, for an order made per
    // size, that size's own keys.
    const double* sizeKeys(int k);
    // Throws WrongResult unless every copy of the turn is its keys in ascending order.
    void check(Turn& turn, const Routine& routine, int k, int batch,
               const std::vector<KeyPrint>& prints);
    double timeTurn(int routine, int k, int batch, clockid_t clock, double& cpuNs);
    void count(int k);

    MeasurePlan& plan_;
    Console& console_;
    Measurements& out_;
    int reps_;
    std::size_t complete_ = 0;
    std::vector<double> ownKeys_;  // sizeKeys' keys of size index ownKeysOf_
    int ownKeysOf_ = -1;
};

void Run::fillFresh(double* keys, int size, std::uint64_t file) const {
    const std::uint32_t seed =
        randomSeedAfter(*plan_.inputs.seed, file * static_cast<std::uint64_t>(dataSize));
    switch (plan_.inputs.order) {
        case KeyOrder::fewUnique:
            fillFewUnique(keys, size, seed);
            break;
        case KeyOrder::nearlySorted:
            fillNearlySorted(keys, size, seed);
            break;
        default:
            fillRandom(keys, size, plan_.inputs.upper, seed);
            break;
    }
}

const double* Run::sizeKeys(int k) {
    if (plan_.givenKeys != nullptr || !orderDependsOnLength(plan_.inputs.order)) return data;
    if (ownKeysOf_ != k) {
        const int size = out_.sizes[k];
        ownKeys_.resize(static_cast<std::size_t>(size));
        fillSizeKeys(plan_.inputs.order, ownKeys_.data(), size, data, plan_.inputs.upper,
                     *plan_.inputs.seed);
        ownKeysOf_ = k;
    }
    return ownKeys_.data();
}

void Run::fill(Turn& turn, int k, int batch, std::vector<KeyPrint>& prints) {
    const int size = out_.sizes[k];
    const bool fresh = plan_.careful && plan_.givenKeys == nullptr && freshKeys(plan_.inputs.order);
    prints.assign(static_cast<std::size_t>(reps_), KeyPrint{});
    const double* source = fresh ? nullptr : sizeKeys(k);
    const KeyPrint shared = fresh ? KeyPrint{} : keyPrint(source, size);
    for (int r = 0; r < reps_; ++r) {
        if (fresh) {
            turn.copy(r) = new double[size > 0 ? size : 0];
            fillFresh(turn.copy(r), size, static_cast<std::uint64_t>(batch) * reps_ + r);
            prints[r] = keyPrint(turn.copy(r), size);
        } else {
            turn.copy(r) = copyArray(source, size);
            prints[r] = shared;
        }
    }
}

void Run::check(Turn& turn, const Routine& routine, int k, int batch,
                const std::vector<KeyPrint>& prints) {
    const int size = out_.sizes[k];
    for (int r = 0; r < reps_; ++r) {
        const double* result = turn.sorted(r);
        if (looksSorted(result, size, prints[r])) continue;
        // Wrong: the input again, to say where.
        std::vector<double> input(static_cast<std::size_t>(size));
        if (plan_.careful && plan_.givenKeys == nullptr && freshKeys(plan_.inputs.order)) {
            fillFresh(input.data(), size, static_cast<std::uint64_t>(batch) * reps_ + r);
        } else {
            const double* source = sizeKeys(k);
            input.assign(source, source + size);
        }
        const std::vector<double> reference = sortedReference(input.data(), size);
        const int at = firstWrongPosition(reference.data(), result, size);
        char line[256];
        if (at >= 0) {
            std::snprintf(line, sizeof line,
                          "%s sorted %d keys wrongly: position %d holds %.17g where %.17g belongs",
                          routine.name.c_str(), size, at, result[at], reference[at]);
        } else {
            std::snprintf(line, sizeof line, "%s sorted %d keys wrongly", routine.name.c_str(),
                          size);
        }
        throw WrongResult{line};
    }
}

// Nanoseconds per sort of one turn; its CPU time per sort in cpuNs.
double Run::timeTurn(int routine, int k, int batch, clockid_t clock, double& cpuNs) {
    const int size = out_.sizes[k];
    const Routine& r = plan_.routines[routine];
    Turn turn(r, reps_);
    std::vector<KeyPrint> prints;
    fill(turn, k, batch, prints);
    std::snprintf(sortingNow, sizeof sortingNow, "%s sorted %d keys", r.name.c_str(), size);
    const TurnTime time = turn.time(size, shellGaps(), clock);
    sortingNow[0] = '\0';
    stopIfInterrupted();
    check(turn, r, k, batch, prints);
    cpuNs = time.cpu * 1e9 / reps_;
    return static_cast<double>(std::chrono::nanoseconds(time.wall).count()) / reps_;
}

void Run::window() {
    const int routines = static_cast<int>(plan_.routines.size());
    out_.batches = 1;  // of every complete size
    for (std::size_t k = 0; k < out_.sizes.size(); ++k) {
        stopIfInterrupted();
        const int size = out_.sizes[k];
        console_.progress("\nSorting %d files:\n", size);
        for (int i = 0; i < routines; ++i) {
            double cpu = 0;
            const double wall = timeTurn(i, static_cast<int>(k), 0, CLOCK_PROCESS_CPUTIME_ID, cpu);
            const Routine& r = plan_.routines[i];
            // The control window's line; a plug-in continues the sort indices after the five.
            console_.progress("  Done with sort %d after %f seconds. \n",
                              r.index >= 0 ? r.index : routineCount + i, wall * 1e-9);
            PointResult& p = out_.points[i][k];
            p.wall.push_back(wall);
            p.cpu.push_back(cpu);
        }
        if (plan_.counts) count(static_cast<int>(k));
        complete_ = k + 1;
    }
}

void Run::careful() {
    const int routines = static_cast<int>(plan_.routines.size());
    const int sizes = static_cast<int>(out_.sizes.size());
    const std::uint32_t seed = *plan_.inputs.seed;
    Progress progress(plan_.progress, plan_.progressBar,
                      static_cast<long long>(plan_.batches) * sizes * routines, plan_.batches);

    // Warm-up: round 0's turns, their times not kept, until the time is up: the processor's
    // clock, the caches and the allocator settle first.
    const std::vector<Slot> first = shuffledRound(sizes, routines, seed, 0);
    const auto warmStart = std::chrono::steady_clock::now();
    for (std::size_t t = 0; !first.empty() && plan_.warmUp > 0; t = (t + 1) % first.size()) {
        double cpu = 0;
        timeTurn(first[t].routine, first[t].size, 0, CLOCK_THREAD_CPUTIME_ID, cpu);
        out_.warmUpSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - warmStart).count();
        if (out_.warmUpSeconds >= plan_.warmUp) break;
    }

    for (int b = 0; b < plan_.batches; ++b) {
        const std::vector<Slot> order = b == 0 ? first : shuffledRound(sizes, routines, seed, b);
        for (const Slot& s : order) {
            PointResult& p = out_.points[s.routine][s.size];
            double cpu = 0;
            double wall = timeTurn(s.routine, s.size, b, CLOCK_THREAD_CPUTIME_ID, cpu);
            for (int again = 0; again < maxReruns && preempted(wall, cpu); ++again) {
                ++p.reruns;
                ++out_.reruns;
                wall = timeTurn(s.routine, s.size, b, CLOCK_THREAD_CPUTIME_ID, cpu);
            }
            p.wall.push_back(wall);
            p.cpu.push_back(cpu);
            progress.turnDone();
        }
        out_.batches = b + 1;
        progress.roundDone(b);
    }
    progress.finish();
    complete_ = out_.sizes.size();
    if (plan_.counts) {
        for (int k = 0; k < sizes; ++k)
            count(k);
    }
}

// The counting twins on a copy of size k's keys, untimed; plug-ins have none. A count that an
// interruption cut short is not recorded.
void Run::count(int k) {
    const int size = out_.sizes[k];
    for (std::size_t i = 0; i < plan_.routines.size(); ++i) {
        const int index = plan_.routines[i].index;
        if (index < 0) continue;
        stopIfInterrupted();
        std::unique_ptr<double[]> copy(copyArray(sizeKeys(k), size));
        long long count = 0;
        try {
            switch (index) {
                case 0:
                    insertionSortCount(copy.get(), size, count);
                    break;
                case 1:
                    binaryInsertionSortCount(copy.get(), size, count);
                    break;
                case 2:
                    shellSortCount(copy.get(), size, shellGaps(), count);
                    break;
                case Turn::mergeIndex:
                    delete[] mergeSortCount(copy.get(), size, count);
                    break;
                default:
                    quickSortCount(copy.get(), size, count);
                    break;
            }
        } catch (const CountAbandoned&) {
            throw Interrupted{};
        }
        stopIfInterrupted();
        out_.points[i][k].count = count;
    }
}

// Cuts a run that stopped back to what is complete, and says why and what is kept.
void keepComplete(const MeasurePlan& plan, Measurements& out, std::size_t completeSizes,
                  Console& console, const char* why) {
    char line[200];
    if (plan.careful) {
        // Complete rounds: every size, each point with the same number of batches.
        for (auto& points : out.points) {
            for (PointResult& p : points) {
                p.wall.resize(std::min<std::size_t>(p.wall.size(), out.batches));
                p.cpu.resize(std::min<std::size_t>(p.cpu.size(), out.batches));
            }
        }
        if (out.batches == 0) out.sizes.clear();
        std::snprintf(line, sizeof line, "%s: the run stopped; it keeps %d complete round%s of %d.",
                      why, out.batches, out.batches == 1 ? "" : "s", plan.batches);
    } else {
        out.sizes.resize(completeSizes);
        for (auto& points : out.points)
            points.resize(completeSizes);
        std::snprintf(line, sizeof line,
                      "%s: the run stopped; it keeps %zu complete size%s.", why,
                      completeSizes, completeSizes == 1 ? "" : "s");
    }
    if (out.sizes.empty()) {
        for (auto& points : out.points)
            points.clear();
        std::snprintf(line, sizeof line,
                      "%s: the run stopped before any %s was complete; nothing is written.", why,
                      plan.careful ? "round" : "size");
    }
    console.notice(line);
}

}  // namespace

RunEnd measure(MeasurePlan& plan, Console& console, Measurements& out) {
    out = Measurements();
    Run run(plan, console, out);
    // The one place that can undo a run's work: below it the holders release what they hold as
    // a failure passes, and here the measurements are cut back to what is complete.
    try {
        out.sizes =
            plannedSizes(plan.spacing, plan.inputs.lower, plan.inputs.upper, plan.inputs.points);
        out.points.assign(plan.routines.size(), std::vector<PointResult>(out.sizes.size()));
        for (auto& points : out.points) {
            for (PointResult& p : points) {
                p.wall.reserve(plan.batches);
                p.cpu.reserve(plan.batches);
            }
        }
        const KeyFileRelease keyFileRelease;
        if (!plan.inputs.seed) {
            plan.inputs.seed = randomSeed(std::time(nullptr), static_cast<int>(plan.inputs.upper));
        }
        if (plan.givenKeys != nullptr) {
            const int n = static_cast<int>(plan.inputs.upper);
            data = copyArray(plan.givenKeys->data(), n);
            dataSize = n;
        } else {
            makeKeyFile(plan.inputs.order, plan.inputs.upper, *plan.inputs.seed);
        }
        if (plan.careful) {
            run.careful();
        } else {
            run.window();
        }
        return RunEnd::completed;
    } catch (const std::bad_alloc&) {
        keepComplete(plan, out, run.complete(), console, "Out of memory");
        return RunEnd::outOfMemory;
    } catch (const Interrupted&) {
        keepComplete(plan, out, run.complete(), console, "Interrupted");
        return RunEnd::interrupted;
    } catch (const WrongResult& wrong) {
        sortingNow[0] = '\0';
        out.wrongResult = wrong.what;
        out.sizes.clear();
        for (auto& points : out.points)
            points.clear();
        return RunEnd::wrongResult;
    }
}

bool freshKeys(KeyOrder order) {
    return order == KeyOrder::random || order == KeyOrder::fewUnique ||
           order == KeyOrder::nearlySorted;
}

bool preempted(double wallNs, double cpuNs) {
    return wallNs > cpuNs * (1.0 + preemptionShare) + preemptionFloorNs;
}

double measureMemoryEstimate(const MeasurePlan& plan, const std::vector<int>& sizes) {
    const double keyBytes = sizeof(double);
    const double arrayOverhead = 32.0;  // the allocator's bookkeeping per array
    const double reps = std::trunc(plan.inputs.iterations);
    const int largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    const double copy = keyBytes * largest + arrayOverhead;
    const bool merge = std::any_of(plan.routines.begin(), plan.routines.end(),
                                   [](const Routine& r) { return r.index == Turn::mergeIndex; });
    // Merge sort holds its results beside the copies, and the call in progress up to one more
    // file's worth in its halves.
    const double sorting =
        reps * (copy + sizeof(double*)) + (merge ? reps * (copy + sizeof(double*)) + copy : 0.0);
    const double keyFile = keyBytes * std::trunc(plan.inputs.upper) +
                           (orderDependsOnLength(plan.inputs.order) ? copy : 0.0);
    // Two doubles per batch of every point, and each point's own bookkeeping.
    const double points = static_cast<double>(sizes.size()) * plan.routines.size();
    const double record =
        points * (2.0 * keyBytes * plan.batches + sizeof(PointResult)) + sizes.size() * sizeof(int);
    return keyFile + sorting + record;
}

}  // namespace kestrova
