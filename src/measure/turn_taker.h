// Who sorts a run's turns: this process (LocalTurns), or the worker cells kestrova-batch hands the
// turns to one by one. The run loop keeps the schedule, the sink and the progress; a taker only
// makes the keys and times what it is asked to, so the order of the turns and the keys each one
// sorts are the same whoever sorts them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sink.h"
#include "turn.h"

namespace kestrova {

// Thrown between two sort calls when an interruption has been asked for; caught by RunLoop::run.
struct Interrupted {};
// Thrown after a turn whose result was wrong; caught by RunLoop::run.
struct WrongResult {
    std::string what;
};

class TurnTaker {
public:
    virtual ~TurnTaker() = default;
    // The run's keys from `seed` for `sizes`: the key file made, each plug-in's copies set aside.
    virtual void begin(std::uint32_t seed, const std::vector<int>& sizes) = 0;
    // The run is over, however it ended: the keys go.
    virtual void finish() {}
    // An untimed turn of routine i at size index k (a careful run's warm-up: round 0's keys).
    virtual void warmUp(int i, int k) = 0;
    // Routine i's turn at size index k in round `batch`, run again while other work disturbed
    // it, timed on the process's CPU clock.
    virtual MeasuredTurn careful(int i, int k, int batch) = 0;
    // Routine i's turn at size index k, `reps` copies, size by size.
    virtual MeasuredTurn plain(int i, int k, int reps) = 0;
    // Round `round`'s calibration turn, run again while disturbed.
    virtual SortTimes calibrate(int round) = 0;
    // Built-in routine i's counting twin on size index k's keys.
    virtual long long count(int i, int k) = 0;
    // A careful run's warm-up ended, and round `round` is complete: what the schedule has done,
    // for a taker that checks what it hears against it.
    virtual void warmedUp(double /*seconds*/) {}
    virtual void roundDone(int /*round*/) {}
};

}  // namespace kestrova
