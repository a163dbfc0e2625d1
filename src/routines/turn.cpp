// The copies of a turn and the CPU clock beside the timed interval.
#include "turn.h"

namespace kestrova {

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

Turn::Turn(const Routine& routine, int copies)
    : routine_(routine),
      copies_(copies),
      results_(routine.builtin() != nullptr && routine.builtin()->returnsNewArray ? copies : 0) {}

}  // namespace kestrova
