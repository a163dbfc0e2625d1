#include "experiment.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <optional>

#include "SortGraph.h"
#include "turn.h"

namespace kestrova {

namespace {

constexpr int mergeSortIndex = 3;

// Thrown between two sort calls when an interruption has been asked for; caught by perform.
struct Interrupted {};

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
void keepCompleteSizes(const RecordMark& mark, SortGraph& record, Console& console,
                       const char* why) {
    mark.restore(record);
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

}  // namespace

Experiment::Experiment(const RunInputs& in, Console& console, const std::vector<int>& gaps)
    : in_(in), console_(console), gaps_(gaps) {}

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
            keepCompleteSizes(*mark, *record_, console_, "Out of memory");
        } else {
            console_.notice("Out of memory: the run stopped before it made a record.");
        }
        return RunEnd::outOfMemory;
    } catch (const Interrupted&) {
        keepCompleteSizes(*mark, *record_, console_, "Interrupted");
        return RunEnd::interrupted;
    }
}

void Experiment::stopIfInterrupted() const {
    if (interruptRequested) throw Interrupted{};
}

void Experiment::measureSize(SortGraph* sg, int size, int reps) {
    sg->addKeySize(static_cast<unsigned int>(size));
    for (int index = 0; index < routineCount; ++index) {
        const double seconds = timeTurn(index, size, reps);
        // Each routine's line and record as its turn ends.
        console_.progress("  Done with sort %d after %f seconds. \n", index, seconds);
        addTime(*sg, index, seconds);
    }
}

double Experiment::timeTurn(int index, int size, int reps) {
    Turn turn(builtinRoutines()[index], reps);
    for (int r = 0; r < reps; ++r)
        turn.copy(r) = copyArray(data, size);
    // Elapsed time, not processor time: what a user waits for. Every repetition lies in one
    // interval, so a short sort is not lost below the clock's resolution.
    const TurnTime time = turn.time(size, gaps_, CLOCK_PROCESS_CPUTIME_ID);
    stopIfInterrupted();
    return std::chrono::duration<double>(time.wall).count() / reps;
}

}  // namespace kestrova
