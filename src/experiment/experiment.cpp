#include "experiment.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <optional>

#include "SortGraph.h"
#include "sort.h"
#include "turn.h"

namespace kestrova {

namespace {

constexpr int mergeSortIndex = 3;

// Thrown between two sort calls when an interruption has been asked for; caught by perform.
struct Interrupted {};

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

double median(std::vector<double> values) {
    const std::size_t n = values.size();
    std::sort(values.begin(), values.end());
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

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
            const TurnResult turn = timeTurn(index, size, reps, batch);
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

Experiment::TurnResult Experiment::timeTurn(int index, int size, int reps, int batch) {
    Turn turn(builtinRoutines()[index], reps);
    if (method_.careful && in_.order == KeyOrder::random) {
        // Repetition r of batch b sorts key file b * reps + r: the draws that follow the key
        // file's, so the predictor cannot learn one file over the repetitions.
        for (int r = 0; r < reps; ++r) {
            turn.copy(r) = new double[size > 0 ? size : 0];
            const std::uint64_t file = static_cast<std::uint64_t>(batch) * reps + r;
            fillRandom(turn.copy(r), size, in_.upper,
                       randomSeedAfter(*in_.seed, file * static_cast<std::uint64_t>(dataSize)));
        }
    } else {
        for (int r = 0; r < reps; ++r)
            turn.copy(r) = copyArray(data, size);
    }
    // Elapsed time, not processor time: what a user waits for. Every repetition lies in one
    // interval, so a short sort is not lost below the clock's resolution.
    const clockid_t cpuClock = method_.careful ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID;
    const TurnTime time = turn.time(size, gaps_, cpuClock);
    stopIfInterrupted();
    return {std::chrono::duration<double>(time.wall).count() / reps, time.cpu / reps};
}

void Experiment::countSize(SizeMeasurement& m, int size) {
    for (int index = 0; index < routineCount; ++index) {
        stopIfInterrupted();
        std::unique_ptr<double[]> copy(copyArray(data, size));
        long long count = 0;
        // The twins abandon a count part-way when an interruption comes: it is not recorded, and
        // neither is the size.
        try {
            countOne(index, copy.get(), size, count);
        } catch (const CountAbandoned&) {
            throw Interrupted{};
        }
        m.counts[index] = count;
    }
}

void Experiment::countOne(int index, double* copy, int size, long long& count) const {
    switch (index) {
        case 0:
            insertionSortCount(copy, size, count);
            break;
        case 1:
            binaryInsertionSortCount(copy, size, count);
            break;
        case 2:
            shellSortCount(copy, size, gaps_, count);
            break;
        case mergeSortIndex:
            delete[] mergeSortCount(copy, size, count);
            break;
        default:
            quickSortCount(copy, size, count);
            break;
    }
}

}  // namespace kestrova
