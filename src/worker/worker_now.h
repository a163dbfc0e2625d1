// What the worker is doing now, kept in memory that both processes share: the worker writes it
// before each step that runs code it did not write (loading a plug-in, a timed turn), and
// kestrova-batch reads it when the worker dies or a turn lasts too long. Shared memory instead of
// a message, so that no turn wakes the other process.
#pragma once

#include <atomic>
#include <cstdint>

namespace kestrova {

enum class WorkerPhase : int {
    idle,     // between steps, in the program's own code
    loading,  // loading plug-in `routine` (its constructors run) and asking its name
    sorting,  // a timed turn of the plan's routine `routine` at `size` keys
};

struct WorkerNow {
    std::atomic<int> phase{0};
    std::atomic<int> routine{-1};  // plug-in index while loading; the plan's routine index else
    std::atomic<int> size{0};
    std::atomic<std::int64_t> sinceNs{0};  // steady clock when the phase began

    void set(WorkerPhase p, int r, int s);
    void clear() { phase.store(static_cast<int>(WorkerPhase::idle)); }
    WorkerPhase current() const { return static_cast<WorkerPhase>(phase.load()); }
};

// A WorkerNow in an anonymous shared mapping, made before the fork so both processes see it;
// null when the mapping fails. Unmapped by releaseWorkerNow.
WorkerNow* mapWorkerNow();
void releaseWorkerNow(WorkerNow* now);

// The steady clock in nanoseconds, as WorkerNow::sinceNs keeps it.
std::int64_t steadyNanoseconds();

}  // namespace kestrova
