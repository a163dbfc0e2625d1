// The copies of a turn and the CPU clock beside the timed interval.
#include "turn.h"

namespace kestrova {

// Zero or negative sorts divide by 1 rather than 0. A 4 ms turn of 4 sorts gives 1e6 ns each.
SortTimes perSort(const TurnTime& time, int sorts) {
    const double n = sorts > 0 ? sorts : 1;
    SortTimes t;
    t.wallNs = static_cast<double>(std::chrono::nanoseconds(time.wall).count()) / n;
    t.cpuNs = time.cpu * 1e9 / n;
    t.evidence = time.evidence;
    return t;
}

// owned_ has slots only when unguarded, and results_ only for routines returning new arrays, which
// sorted() checks.
Turn::Turn(const Routine& routine, int copies, GuardedArrays* guarded)
    : routine_(routine),
      guarded_(guarded),
      owned_(guarded != nullptr ? 0 : copies),
      results_(routine.builtin() != nullptr && routine.builtin()->returnsNewArray ? copies : 0),
      copies_(static_cast<std::size_t>(copies), nullptr) {}

// A negative size gives an empty array.
double* Turn::allocate(int r, int size) {
    if (guarded_ != nullptr) return copies_[r] = guarded_->take(r, size);
    owned_[r] = new double[size > 0 ? size : 0];
    return copies_[r] = owned_[r];
}

}  // namespace kestrova
