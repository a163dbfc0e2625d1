#include "experiment.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "SortGraph.h"
#include "sort.h"

namespace kestrova {

double* data = nullptr;
int dataSize = 0;
volatile std::sig_atomic_t interruptRequested = 0;

const std::array<const char*, routineCount> routineNames = {"insertionSort", "binaryInsertionSort",
                                                            "shellSort", "mergeSort", "quickSort"};

namespace {

constexpr int mergeSortIndex = 3;
// One past the largest int: a value below it truncates into the 32-bit signed range.
constexpr double intLimit = 2147483648.0;
constexpr double infinity = std::numeric_limits<double>::infinity();

// Thrown between two sort calls when an interruption has been asked for; caught by perform.
struct Interrupted {};

// The arrays of one routine's turn. They go when the turn ends, and also when an allocation fails
// halfway through making them, so a run that stops leaves no copy behind.
class ArrayHolder {
public:
    explicit ArrayHolder(int count) : arrays_(count, nullptr) {}
    ~ArrayHolder() { release(); }
    ArrayHolder(const ArrayHolder&) = delete;
    ArrayHolder& operator=(const ArrayHolder&) = delete;

    double*& operator[](int i) { return arrays_[i]; }
    int size() const { return static_cast<int>(arrays_.size()); }
    void release() {
        for (double*& array : arrays_) {
            delete[] array;
            array = nullptr;
        }
    }

private:
    std::vector<double*> arrays_;
};

// Ends the key file's life with the run that made it, however the run ends.
struct KeyFileRelease {
    ~KeyFileRelease() {
        delete[] data;
        data = nullptr;
        dataSize = 0;
    }
};

// What a record held before the size in progress: a run that stops keeps complete sizes only,
// with the bounds those sizes left.
struct RecordMark {
    explicit RecordMark(const SortGraph& sg)
        : sizes(sg.keySizes.size()),
          maxTime(sg.maxTime),
          minTime(sg.minTime),
          minNonZeroTime(sg.minNonZeroTime) {}

    void restore(SortGraph& sg) const {
        // Shrinking never allocates, so this is safe while memory is short.
        sg.keySizes.resize(sizes);
        for (auto* times : {&sg.isTimes, &sg.bisTimes, &sg.ssTimes, &sg.msTimes, &sg.qsTimes}) {
            times->resize(sizes);
        }
        sg.maxTime = maxTime;
        sg.minTime = minTime;
        sg.minNonZeroTime = minNonZeroTime;
    }

    std::size_t sizes;
    double maxTime, minTime, minNonZeroTime;
};

// Cuts a run that stopped back to the sizes complete at `mark`, and says why and what is kept.
void keepCompleteSizes(const RecordMark& mark, SortGraph& record,
                       std::vector<SizeMeasurement>& measurements, Console& console,
                       const char* why) {
    mark.restore(record);
    measurements.resize(std::min(measurements.size(), record.keySizes.size()));
    const std::size_t kept = record.keySizes.size();
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s: the run stopped; its record keeps %zu complete file size%s.", why, kept,
                  kept == 1 ? "" : "s");
    console.notice(line);
}

// Records a time with the adder of its sort index.
void addTime(SortGraph& sg, int index, double time) {
    switch (index) {
        case 0:
            sg.addisTime(time);
            break;
        case 1:
            sg.addbisTime(time);
            break;
        case 2:
            sg.addssTime(time);
            break;
        case mergeSortIndex:
            sg.addmsTime(time);
            break;
        default:
            sg.addqsTime(time);
            break;
    }
}

// Sorts each copy in turn; before each sort call, not inside one, an interruption is honoured.
template <typename Sort>
void sortEach(ArrayHolder& copies, Sort sort) {
    const int reps = copies.size();
    for (int r = 0; r < reps && !interruptRequested; ++r)
        sort(r);
}

// Only these calls lie between the two clock readings of a turn: one switch per turn, not per copy.
void sortCopies(int index, ArrayHolder& copies, ArrayHolder& results, int size,
                const std::vector<int>& gaps) {
    switch (index) {
        case 0:
            sortEach(copies, [&](int r) { insertionSort(copies[r], size); });
            break;
        case 1:
            sortEach(copies, [&](int r) { binaryInsertionSort(copies[r], size); });
            break;
        case 2:
            sortEach(copies, [&](int r) { shellSort(copies[r], size, gaps); });
            break;
        case mergeSortIndex:
            sortEach(copies, [&](int r) { results[r] = mergeSort(copies[r], size); });
            break;
        default:
            sortEach(copies, [&](int r) { quickSort(copies[r], size); });
            break;
    }
}

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Size i of a run; lower >= 0, upper > lower and i < trunc(points).
int sampledSize(double lower, double upper, double step, int i) {
    // With one data point the step is infinite and 0 * step has no value: the first size is
    // trunc(lower) for every count.
    const double offset = i == 0 ? 0.0 : std::trunc(i * step);
    // In exact arithmetic trunc(lower) + trunc(i * step) <= trunc(upper), since lower >= 0 and
    // i <= points - 1. Rounding of the step and of i * step can still lift the last size by one
    // when upper lies just below a whole number (0 to 27601.999999999996 in 49 points ends at
    // 27602), and the key file ends at trunc(upper): hold the size there. So no size exceeds
    // dataSize, and no size is negative.
    return static_cast<int>(std::min(std::trunc(lower) + offset, std::trunc(upper)));
}

double stepOf(double lower, double upper, double points) {
    return (upper - lower) / (points - 1.0);
}

// Sizes are sampled in ascending order, so the last one is the largest.
int largestSize(double lower, double upper, double points) {
    const int count = static_cast<int>(points);
    return count < 1 ? 0 : sampledSize(lower, upper, stepOf(lower, upper, points), count - 1);
}

double median(std::vector<double> values) {
    const std::size_t n = values.size();
    std::sort(values.begin(), values.end());
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// A small system file, or "" when it cannot be read.
std::string readFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        char chunk[512];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

}  // namespace

const std::vector<int>& shellGaps() {
    static const std::vector<int> gaps{1093, 364, 121, 40, 13, 4, 1};
    return gaps;
}

RunLabels runLabels(const RunInputs& in) {
    struct Labels {
        const char* title;
        const char* browserLine;
    };
    static const Labels labels[] = {
        {"Sort Times for Randomly Ordered Files in Range %d to %d", "Random: %d to %d"},
        {"Sort Times for Ordered Files in Range %d to %d", "Ordered: %d to %d"},
        {"Sort Times for Reverse-Ordered Files in Range %d to %d", "Reversed: %d to %d"},
    };
    const Labels& l = labels[static_cast<int>(in.order)];
    char title[200];
    char line[100];
    std::snprintf(title, sizeof title, l.title, static_cast<int>(in.lower),
                  static_cast<int>(in.upper));
    std::snprintf(line, sizeof line, l.browserLine, static_cast<int>(in.lower),
                  static_cast<int>(in.upper));
    return {title, line};
}

bool passesGuards(const RunInputs& in) {
    // Raw comparisons, as typed: a NaN fails both tests, so it goes on to be refused as not finite.
    return !(in.upper <= in.lower) && !(in.iterations < 1.0);
}

std::vector<int> sampleSizes(double lower, double upper, double points) {
    const double step = stepOf(lower, upper, points);
    const int count = static_cast<int>(points);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back(sampledSize(lower, upper, step, i));
    return sizes;
}

double runMemoryEstimate(double lower, double upper, double points, double iterations) {
    const double keyBytes = sizeof(double);
    // The allocator's bookkeeping per array: it matters for many copies of a tiny file.
    const double arrayOverhead = 32.0;
    const double reps = std::trunc(iterations);
    const double count = std::max(0.0, std::trunc(points));
    const double copyBytes = keyBytes * largestSize(lower, upper, points) + arrayOverhead;
    const double keyFile = keyBytes * std::trunc(upper);
    // During merge sort's turn the copies and the results it has returned are held together,
    // and the call in progress holds up to one more file's worth in its halves.
    const double sorting = 2.0 * reps * copyBytes + copyBytes + 2.0 * reps * sizeof(double*);
    // The sampled sizes, and the record's size and five times per size in vectors that grow by
    // doubling.
    const double record =
        count * (sizeof(int) + 2.0 * (sizeof(std::uint32_t) + routineCount * sizeof(double)));
    return keyFile + sorting + record;
}

std::string runRefusal(double lower, double upper, double points, double iterations,
                       double availableBytes) {
    const struct {
        const char* label;
        double value;
    } fields[] = {{"File Lower Bound", lower},
                  {"File Upper Bound", upper},
                  {"n Data Points", points},
                  {"Sort Iterations", iterations}};
    for (const auto& field : fields) {
        if (!std::isfinite(field.value))
            return std::string(field.label) + " must be a finite number.";
    }
    if (lower < 0.0) return "File Lower Bound must be 0 or more.";
    if (upper >= intLimit) return "File Upper Bound must be below 2147483648.";
    if (points >= intLimit || points <= -intLimit - 1.0) {
        return "n Data Points must lie between -2147483648 and 2147483647.";
    }
    if (std::trunc(iterations) > maxSortIterations) {
        return "Sort Iterations must be at most 1000000: each iteration sorts its own copy of the "
               "file, and a routine's copies are all held at once.";
    }
    const double needed = runMemoryEstimate(lower, upper, points, iterations);
    if (needed > availableBytes) {
        const double mib = 1024.0 * 1024.0;
        char line[200];
        std::snprintf(line, sizeof line,
                      "File Upper Bound %d, n Data Points %d and Sort Iterations %d need about "
                      "%.0f MiB of memory, but only %.0f MiB are available.",
                      static_cast<int>(upper), static_cast<int>(points),
                      static_cast<int>(iterations), std::ceil(needed / mib),
                      std::floor(availableBytes / mib));
        return line;
    }
    return {};
}

namespace {

// The value of a "Name: N kB" line of a /proc file, in bytes; infinity when there is none. No
// streams here: they would swallow a failed allocation and read on as if the line were missing.
double kibField(const std::string& text, const char* name) {
    for (const char* at = std::strstr(text.c_str(), name); at != nullptr;
         at = std::strstr(at + 1, name)) {
        unsigned long long kib = 0;
        if ((at == text.c_str() || at[-1] == '\n') &&
            std::sscanf(at + std::strlen(name), ": %llu kB", &kib) == 1) {
            return 1024.0 * static_cast<double>(kib);
        }
    }
    return infinity;
}

}  // namespace

double memAvailableBytes(const std::string& meminfo) {
    return kibField(meminfo, "MemAvailable");
}

double addressSpaceHeadroom(double limit, double inUse) {
    if (!(limit < infinity)) return infinity;
    return std::max(0.0, limit - inUse);
}

double cgroupHeadroom(const std::string& max, const std::string& current) {
    char* end = nullptr;
    const double limit = std::strtod(max.c_str(), &end);
    // "max" (no limit) and anything unreadable leave the cgroup out of the account.
    if (end == max.c_str()) return infinity;
    const double used = std::strtod(current.c_str(), nullptr);
    return std::max(0.0, limit - used);
}

double availableMemory() {
    // MemAvailable counts the page cache the kernel would hand back; free pages alone understate.
    double available = memAvailableBytes(readFile("/proc/meminfo"));
    if (!(available < infinity)) {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = static_cast<double>(pages) * static_cast<double>(pageSize);
    }

    // ulimit -v: what the process has mapped already counts against it.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        double vmSize = kibField(readFile("/proc/self/status"), "VmSize");
        if (!(vmSize < infinity)) vmSize = 0.0;
        available =
            std::min(available, addressSpaceHeadroom(static_cast<double>(limit.rlim_cur), vmSize));
    }

    // A cgroup v2 limit on this process's group or any group above it ("0::/path").
    const std::string cgroup = readFile("/proc/self/cgroup");
    if (cgroup.rfind("0::", 0) == 0) {
        std::string path = cgroup.substr(3);
        path = path.substr(0, path.find('\n'));
        for (;;) {
            const std::string dir = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
            available = std::min(available, cgroupHeadroom(readFile(dir + "/memory.max"),
                                                           readFile(dir + "/memory.current")));
            if (path.empty() || path == "/") break;
            const std::size_t slash = path.rfind('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    // Unknown everywhere: leave it to the allocation, whose failure the run survives.
    return available;
}

std::uint32_t randomSeed(std::time_t now, int n) {
    // Unsigned 64-bit arithmetic wraps instead of overflowing; the low 32 bits are the same.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) *
                                      static_cast<std::uint64_t>(n));
}

void fillRandom(double* keys, int n, double upper, std::uint32_t seed) {
    // The largest draw, 32767, times this factor gives 1.0, so the keys lie in 0 ... upper.
    constexpr double scale = 1.0 / 32767;
    std::uint32_t next = seed;
    for (int k = 0; k < n; ++k) {
        next = next * 1103515245u + 12345u;
        const double r = (next / 65536u) % 32768u;
        keys[k] = r * scale * upper;
    }
}

std::uint32_t randomSeedAfter(std::uint32_t seed, std::uint64_t draws) {
    // One draw is x -> a x + c (mod 2^32); `draws` of them compose to x -> A x + C, built by
    // squaring, so a far-away file costs a few dozen multiplications instead of the draws.
    std::uint32_t a = 1103515245u, c = 12345u;  // the step for the current bit of `draws`
    std::uint32_t totalA = 1u, totalC = 0u;
    for (; draws > 0; draws >>= 1) {
        if (draws & 1u) {
            totalA = a * totalA;
            totalC = a * totalC + c;
        }
        c = a * c + c;
        a = a * a;
    }
    return totalA * seed + totalC;
}

void fillOrdered(double* keys, int n) {
    for (int k = 0; k < n; ++k)
        keys[k] = k + 1.0;
}

void fillReverse(double* keys, int n) {
    for (int k = 0; k < n; ++k)
        keys[k] = static_cast<double>(n - k);
}

void makeKeyFile(KeyOrder order, double upper, std::uint32_t seed) {
    const int n = static_cast<int>(upper);
    double* keys = new double[n];
    delete[] data;
    data = keys;
    dataSize = n;
    switch (order) {
        case KeyOrder::random:
            fillRandom(keys, n, upper, seed);
            break;
        case KeyOrder::ordered:
            fillOrdered(keys, n);
            break;
        case KeyOrder::reversed:
            fillReverse(keys, n);
            break;
    }
}

double* copyArray(const double* source, int srcSize) {
    double* copy = new double[srcSize > 0 ? srcSize : 0];
    if (srcSize > 0) std::copy(source, source + srcSize, copy);
    return copy;
}

void Console::progress(const char* format, ...) {
    if (!progress_ || failed_) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    write(line);
}

void Console::notice(const std::string& line) {
    if (failed_) return;
    write((line + "\n").c_str());
}

void Console::write(const char* text) {
    // A console that is a pipe or a file would otherwise see the line only when the buffer fills.
    errno = 0;
    const bool ok = std::fputs(text, out_) >= 0 && std::fflush(out_) == 0;
    if (ok) return;
    failed_ = true;
    const int error = errno;
    std::clearerr(out_);
    if (out_ == stderr) return;  // nowhere left to say it
    std::fprintf(stderr, "kestrova: the console cannot be written (%s); no more progress lines.\n",
                 error != 0 ? std::strerror(error) : "write error");
    std::fflush(stderr);
}

Experiment::Experiment(const RunInputs& in, Console& console, const std::vector<int>& gaps,
                       Method method)
    : in_(in), console_(console), gaps_(gaps), method_(method) {
    if (method_.batches < 1) method_.batches = 1;
    if (!method_.careful) method_.batches = 1;
}

Experiment::~Experiment() = default;

RunEnd Experiment::perform() {
    std::optional<RecordMark> mark;
    // The one place that can undo a run's work: below it the holders release what they hold as
    // a failure passes, and here the record is cut back to its complete sizes.
    try {
        const std::string refusal =
            runRefusal(in_.lower, in_.upper, in_.points, in_.iterations, availableMemory());
        if (!refusal.empty()) {
            console_.notice(refusal);
            return RunEnd::refused;
        }
        sizes_ = sampleSizes(in_.lower, in_.upper, in_.points);
        const RunLabels labels = runLabels(in_);
        std::unique_ptr<char[]> title(new char[SortGraph::titleSize]);
        std::snprintf(title.get(), SortGraph::titleSize, "%s", labels.title.c_str());
        const KeyFileRelease keyFileRelease;
        if (!in_.seed) in_.seed = randomSeed(std::time(nullptr), static_cast<int>(in_.upper));
        makeKeyFile(in_.order, in_.upper, *in_.seed);

        auto record = std::make_unique<SortGraph>(title.get());
        title.release();
        SortGraph* sg = record.get();
        if (adoptRecord) {
            adoptRecord(std::move(record));
        } else {
            owned_ = std::move(record);
        }
        record_ = sg;
        mark.emplace(*sg);

        const int reps = static_cast<int>(in_.iterations);
        for (int size : sizes_) {
            mark.emplace(*sg);
            stopIfInterrupted();
            console_.progress("\nSorting %d files:\n", size);
            if (onSize) {
                onSize(sg, size);
            } else {
                measureSize(sg, size, reps);
            }
        }
        return RunEnd::completed;
    } catch (const std::bad_alloc&) {
        if (record_) {
            keepCompleteSizes(*mark, *record_, measurements_, console_, "Out of memory");
        } else {
            console_.notice("Out of memory: the run stopped before it made a record.");
        }
        return RunEnd::outOfMemory;
    } catch (const Interrupted&) {
        keepCompleteSizes(*mark, *record_, measurements_, console_, "Interrupted");
        return RunEnd::interrupted;
    }
}

void Experiment::stopIfInterrupted() const {
    if (interruptRequested) throw Interrupted{};
}

void Experiment::measureSize(SortGraph* sg, int size, int reps) {
    SizeMeasurement m;
    m.size = size;
    sg->addKeySize(static_cast<unsigned int>(size));
    const int batches = method_.batches;
    for (int index = 0; index < routineCount; ++index) {
        m.batchWall[index].reserve(batches);
        m.batchCpu[index].reserve(batches);
    }
    // Careful: the batches take turns round-robin, so a slow spell of the machine spreads over
    // every routine instead of landing on one.
    for (int batch = 0; batch < batches; ++batch) {
        for (int index = 0; index < routineCount; ++index) {
            const Turn turn = timeTurn(index, size, reps, batch);
            m.batchWall[index].push_back(turn.wall);
            m.batchCpu[index].push_back(turn.cpu);
            if (batches == 1) {
                // The control window's order: each routine's line and record as its turn ends.
                console_.progress("  Done with sort %d after %f seconds. \n", index, turn.wall);
                addTime(*sg, index, turn.wall);
            }
        }
    }
    for (int index = 0; index < routineCount; ++index) {
        const std::vector<double>& walls = m.batchWall[index];
        m.wall[index] = batches == 1 ? walls[0] : median(walls);
        m.minWall[index] = *std::min_element(walls.begin(), walls.end());
        m.maxWall[index] = *std::max_element(walls.begin(), walls.end());
        // The CPU time of the batch whose wall time was recorded, or the median of CPU times.
        m.cpu[index] = batches == 1 ? m.batchCpu[index][0] : median(m.batchCpu[index]);
        if (batches > 1) {
            console_.progress("  Done with sort %d after %f seconds. \n", index, m.wall[index]);
            addTime(*sg, index, m.wall[index]);
        }
    }
    if (method_.counts) countSize(m, size);
    measurements_.push_back(std::move(m));
}

Experiment::Turn Experiment::timeTurn(int index, int size, int reps, int batch) {
    ArrayHolder copies(reps);
    if (method_.careful && in_.order == KeyOrder::random) {
        // Repetition r of batch b sorts key file b * reps + r: the draws that follow the key
        // file's, so the predictor cannot learn one file over the repetitions.
        for (int r = 0; r < reps; ++r) {
            copies[r] = new double[size > 0 ? size : 0];
            const std::uint64_t file = static_cast<std::uint64_t>(batch) * reps + r;
            fillRandom(copies[r], size, in_.upper,
                       randomSeedAfter(*in_.seed, file * static_cast<std::uint64_t>(dataSize)));
        }
    } else {
        for (int r = 0; r < reps; ++r)
            copies[r] = copyArray(data, size);
    }
    ArrayHolder results(index == mergeSortIndex ? reps : 0);

    // Elapsed time, not processor time: what a user waits for. Every repetition lies in one
    // interval, so a short sort is not lost below the clock's resolution. The CPU clock is read
    // outside that interval.
    const clockid_t cpuClock = method_.careful ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID;
    const double cpuStart = cpuSeconds(cpuClock);
    const auto start = std::chrono::steady_clock::now();
    sortCopies(index, copies, results, size, gaps_);
    const auto stop = std::chrono::steady_clock::now();
    const double cpuStop = cpuSeconds(cpuClock);
    stopIfInterrupted();
    return {std::chrono::duration<double>(stop - start).count() / reps,
            (cpuStop - cpuStart) / reps};
}

void Experiment::countSize(SizeMeasurement& m, int size) {
    for (int index = 0; index < routineCount; ++index) {
        stopIfInterrupted();
        std::unique_ptr<double[]> copy(copyArray(data, size));
        long long count = 0;
        switch (index) {
            case 0:
                insertionSortCount(copy.get(), size, count);
                break;
            case 1:
                binaryInsertionSortCount(copy.get(), size, count);
                break;
            case 2:
                shellSortCount(copy.get(), size, gaps_, count);
                break;
            case mergeSortIndex:
                delete[] mergeSortCount(copy.get(), size, count);
                break;
            default:
                quickSortCount(copy.get(), size, count);
                break;
        }
        m.counts[index] = count;
    }
}

}  // namespace kestrova
