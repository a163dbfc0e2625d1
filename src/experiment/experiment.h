// One experiment run without any window: the inputs as plain values, the sampled sizes, the key
// file and its generators, the refusals, the timing of each routine's turn, the console lines, the
// recording into a SortGraph and the recovery from running out of memory. The control window and
// kestrova-batch are two edges on this one core.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SortGraph.h"

namespace kestrova {

// The key file: trunc("File Upper Bound") keys, alive only while a run lasts.
extern double* data;
extern int dataSize;

// Set (from a signal handler) to end a run early: the sort call in progress finishes, no further
// sort starts, and the size in progress is dropped. Nothing else in a run writes it.
extern volatile std::sig_atomic_t interruptRequested;

constexpr int routineCount = 5;
// The routines in sort index order: the order of timing, of console lines and of a record's times.
extern const std::array<const char*, routineCount> routineNames;  // "insertionSort", ...

// Shell sort's gaps, h -> 3h + 1 from 1 up to 1093, largest first; the final 1 completes the sort.
const std::vector<int>& shellGaps();

enum class KeyOrder { random, ordered, reversed };

// What a run is asked to do, as the control window's fields hold it (raw doubles).
struct RunInputs {
    double lower = 1000;
    double upper = 10000;
    double points = 10;
    double iterations = 4;
    KeyOrder order = KeyOrder::random;
    // Random keys only. Without one, the run takes the calendar seconds times the key count when it
    // makes the key file, as the control window does; Experiment::inputs() then tells which.
    std::optional<std::uint32_t> seed;
};

// The record's title and the browser's line for these inputs.
struct RunLabels {
    std::string title;
    std::string browserLine;
};
RunLabels runLabels(const RunInputs& in);

// Most repetitions a run accepts: every repetition sorts its own copy of the file, and all copies
// of one routine's turn are held at once.
constexpr int maxSortIterations = 1000000;

// True when a run goes ahead at all: upper above lower, at least one iteration. The control window
// returns silently otherwise.
bool passesGuards(const RunInputs& in);
// The file sizes a run samples, in order, for the raw "File Lower Bound", "File Upper Bound" and
// "n Data Points". Expects inputs that runRefusal accepts and upper > lower.
std::vector<int> sampleSizes(double lower, double upper, double points);
// Bytes a run holds at its peak: key file, copies, merge sort's results and working memory, and
// the record's entries. Same preconditions as sampleSizes, and iterations >= 1.
double runMemoryEstimate(double lower, double upper, double points, double iterations);
// Empty when a run can honour these inputs (read as raw doubles, after the silent guards
// upper > lower and iterations >= 1 have passed); otherwise the console line that says why not.
std::string runRefusal(double lower, double upper, double points, double iterations,
                       double availableBytes);

// Memory a run may still take, in bytes: the least of what the system has available, what the
// address-space limit leaves and what the cgroup's memory limit leaves; infinity when none is
// known.
double availableMemory();
// The pieces of availableMemory, for tests. Each gives infinity when it does not apply.
double memAvailableBytes(const std::string& meminfo);     // MemAvailable of /proc/meminfo
double addressSpaceHeadroom(double limit, double inUse);  // RLIMIT_AS minus VmSize
double cgroupHeadroom(const std::string& max, const std::string& current);  // memory.max, .current

// Random keys in 0 ... 32767 from a linear congruential generator of our own: the C library's
// rand has a wider range on some platforms, and the key scale assumes exactly this one.
std::uint32_t randomSeed(std::time_t now, int n);
void fillRandom(double* keys, int n, double upper, std::uint32_t seed);
// The generator's state after `draws` draws from `seed`: fillRandom(keys, n, upper,
// randomSeedAfter(seed, d)) continues the draws of fillRandom(..., seed) at draw d.
std::uint32_t randomSeedAfter(std::uint32_t seed, std::uint64_t draws);
void fillOrdered(double* keys, int n);
void fillReverse(double* keys, int n);
// Replaces the key file with trunc(upper) keys in this order.
void makeKeyFile(KeyOrder order, double upper, std::uint32_t seed);
// A new[] copy of source[0, srcSize); the caller releases it with delete[].
double* copyArray(const double* source, int srcSize);

// Where a run's lines go. Progress lines ("Sorting", "Done with sort") can be silenced; notices
// (refusals, out of memory, interruption) cannot. Every line is flushed as it is written. When a
// write fails (a closed pipe, a full disk), one line says so on stderr and the console writes no
// more, while the run goes on.
class Console {
public:
    explicit Console(std::FILE* out, bool progress = true) : out_(out), progress_(progress) {}
    void progress(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void notice(const std::string& line);
    bool failed() const { return failed_; }

private:
    void write(const char* text);

    std::FILE* out_;
    bool progress_;
    bool failed_ = false;
};

// How each routine's time at a size is taken.
struct Method {
    // false: the control window's way, one batch of identical copies of the size's prefix.
    // true: every repetition sorts a key file of its own (random keys continue the draws of the
    // key file), over `batches` batches interleaved round-robin over the routines; the median
    // batch is recorded, and CPU time is the thread's instead of the process's.
    bool careful = false;
    int batches = 1;
    // After a size is timed, run the counting twins on fresh copies of its prefix (untimed).
    bool counts = false;
};

// What one size measured, per routine in sort index order; seconds per sort.
struct SizeMeasurement {
    int size = 0;
    std::array<double, routineCount> wall{};  // recorded: the batch's, or the median batch's
    std::array<double, routineCount> cpu{};   // CPU seconds per sort, of the same batch
    std::array<double, routineCount> minWall{}, maxWall{};              // over the batches
    std::array<std::vector<double>, routineCount> batchWall, batchCpu;  // every batch
    std::array<long long, routineCount> counts{};                       // Method::counts
};

enum class RunEnd { completed, refused, outOfMemory, interrupted };

// One run. perform() makes the key file and the record, then measures size after size; it keeps
// complete sizes only when memory runs out or an interruption arrives.
class Experiment {
public:
    Experiment(const RunInputs& in, Console& console, const std::vector<int>& gaps,
               Method method = {});
    ~Experiment();
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;

    // Called with the new record before any size is measured. It may take ownership (the control
    // window lists it); when there is no such hook the experiment keeps the record.
    std::function<void(std::unique_ptr<SortGraph>)> adoptRecord;
    // Measures one size; the control window's addData, which reads its repetitions from its own
    // field. Without it, measureSize with the inputs' repetitions.
    std::function<void(SortGraph*, int)> onSize;

    // Refusals are written to the console. The silent guards must have passed.
    RunEnd perform();
    // Times the five routines on the first `size` keys of the key file, reps repetitions each, and
    // records them in `sg`.
    void measureSize(SortGraph* sg, int size, int reps);

    SortGraph* record() const { return record_; }
    // The record when no hook adopted it.
    std::unique_ptr<SortGraph> takeRecord() { return std::move(owned_); }
    const std::vector<SizeMeasurement>& measurements() const { return measurements_; }
    const RunInputs& inputs() const { return in_; }
    const std::vector<int>& sizes() const { return sizes_; }

private:
    struct Turn {
        double wall, cpu;
    };
    Turn timeTurn(int index, int size, int reps, int batch);
    void countSize(SizeMeasurement& m, int size);
    void stopIfInterrupted() const;

    RunInputs in_;
    Console& console_;
    const std::vector<int>& gaps_;
    Method method_;
    std::vector<int> sizes_;
    SortGraph* record_ = nullptr;
    std::unique_ptr<SortGraph> owned_;
    std::vector<SizeMeasurement> measurements_;
};

}  // namespace kestrova
