// The run record filled turn by turn, and cut back to what is complete when a run stops.
#include "record_sink.h"

#include <algorithm>
#include <cstdio>

namespace kestrova {

// The seed and sizes come from the worker at the start. Each of `record_.routines` gets one row of
// points, one point per size, so the routines must be in the record before this call. A careful
// run starts at 0 batches and counts up as roundDone reports each round.
void RecordSink::started(std::uint32_t seed, const std::vector<int>& sizes) {
    record_.inputs.seed = seed;
    record_.sizes = sizes;
    // Size by size, every complete size has its one batch.
    record_.batches = record_.careful ? 0 : 1;
    // Each point's vectors reserve the batches asked, so turnMeasured's pushes stay within one
    // allocation; with a goal the rounds can stop short of that many.
    const std::size_t batches = static_cast<std::size_t>(record_.batchesAsked);
    record_.points.assign(record_.routines.size(), std::vector<PointRecord>(sizes.size()));
    for (auto& points : record_.points) {
        for (PointRecord& p : points) {
            p.wall.reserve(batches);
            p.cpu.reserve(batches);
            p.evidence.reserve(batches);
        }
    }
}

// One turn adds one batch to its point. The routine and size indexes are not checked, so they must
// fall within the grid that started built. Reruns are added both to the point and to the run's
// total.
void RecordSink::turnMeasured(const MeasuredTurn& turn) {
    PointRecord& p = record_.points[turn.routine][turn.size];
    p.wall.push_back(turn.wallNs);
    p.cpu.push_back(turn.cpuNs);
    p.evidence.push_back(turn.evidence);
    p.reruns += turn.reruns;
    record_.routines[turn.routine].threadsLeft += turn.threadsLeft;
    record_.reruns += turn.reruns;
}

void RecordSink::warmedUp(double seconds) {
    record_.warmUpSeconds = seconds;
    roundsStart_ = std::chrono::steady_clock::now();
}

// Rounds count from zero: when round 2 is done, 3 batches are complete.
void RecordSink::roundDone(int round) {
    record_.batches = round + 1;
    // What a time budget is spent on, as this process saw the rounds end.
    record_.goal.spentSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - roundsStart_).count();
}

void RecordSink::countMeasured(int routine, int k, long long count) {
    record_.points[routine][k].count = count;
}

// The routines' rows stay, emptied, so the record still has one row per routine but no sizes.
void RecordSink::clear() {
    record_.sizes.clear();
    for (auto& points : record_.points)
        points.clear();
}

// Shuffled rounds: each point keeps at most `kept.rounds` batches. With 3 rounds kept, a point
// that reached a 4th batch is cut back to 3, and one with 2 keeps its 2. Size by size: the sizes
// after the kept ones are dropped.
void RecordSink::stopped(const Completion& kept) {
    const char* why = kept.why == RunEnd::outOfMemory ? "Out of memory" : "Interrupted";
    // The notice is limited to 200 bytes; snprintf cuts a longer one short.
    char line[200];
    if (kept.shuffledRounds) {
        // Complete rounds: every size, each point with the same number of batches.
        const std::size_t rounds = static_cast<std::size_t>(kept.rounds);
        for (auto& points : record_.points) {
            for (PointRecord& p : points) {
                p.wall.resize(std::min(p.wall.size(), rounds));
                p.cpu.resize(std::min(p.cpu.size(), rounds));
                p.evidence.resize(std::min(p.evidence.size(), rounds));
            }
        }
        record_.batches = kept.rounds;
        record_.calibrationWall.resize(std::min(record_.calibrationWall.size(), rounds));
        record_.calibrationCpu.resize(std::min(record_.calibrationCpu.size(), rounds));
        record_.calibrationEvidence.resize(std::min(record_.calibrationEvidence.size(), rounds));
        std::snprintf(line, sizeof line, "%s: the run stopped; it keeps %d complete round%s of %d.",
                      why, kept.rounds, kept.rounds == 1 ? "" : "s", record_.batchesAsked);
    } else {
        const std::size_t sizes = static_cast<std::size_t>(kept.sizes);
        record_.sizes.resize(std::min(record_.sizes.size(), sizes));
        for (auto& points : record_.points)
            points.resize(std::min(points.size(), sizes));
        std::snprintf(line, sizeof line, "%s: the run stopped; it keeps %d complete size%s.", why,
                      kept.sizes, kept.sizes == 1 ? "" : "s");
    }
    // This check comes after either branch: with no complete size, the record is emptied and the
    // notice replaces the one already written.
    if (kept.sizes == 0) {
        clear();
        std::snprintf(line, sizeof line,
                      "%s: the run stopped before any %s was complete; nothing is written.", why,
                      kept.shuffledRounds ? "round" : "size");
    }
    console_.notice(line);
}

// The failure is kept for wrong(), and the measured points are dropped so none of them are
// written.
void RecordSink::wrongResult(const std::string& what) {
    wrong_ = what;
    clear();
}

}  // namespace kestrova
