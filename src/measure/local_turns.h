// The turns of a run sorted in this process: the key file, each plug-in's copies, the kernel's
// accounts around every turn, the check of every result and the reruns of a disturbed turn. The
// control window's runs, kestrova-batch's single worker and each of its cells all sort here.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "calibration.h"
#include "guarded_arrays.h"
#include "key_source.h"
#include "keys.h"
#include "turn_taker.h"

namespace kestrova {

struct RunPlan;

class LocalTurns : public TurnTaker {
public:
    // `sink` hears turnStarts before every timed turn (a crash from there is that routine's).
    LocalTurns(const RunPlan& plan, RunSink& sink);
    ~LocalTurns() override;
    LocalTurns(const LocalTurns&) = delete;
    LocalTurns& operator=(const LocalTurns&) = delete;

    void begin(std::uint32_t seed, const std::vector<int>& sizes) override;
    void finish() override;
    void warmUp(int i, int k) override;
    MeasuredTurn careful(int i, int k, int batch) override;
    MeasuredTurn plain(int i, int k, int reps) override;
    SortTimes calibrate(int round) override;
    long long count(int i, int k) override;

private:
    // Routine i's turn at size index k, per sort; throws WrongResult or Interrupted.
    SortTimes timeTurn(int i, int k, int batch, int reps, clockid_t clock);
    // The turn as the sink receives it, with the threads routine i's turns left since the last
    // one handed on.
    MeasuredTurn handedOn(int i, int k, int batch, const SortTimes& t, int reruns);

    const RunPlan& plan_;
    RunSink& sink_;
    const std::vector<int>& gaps_;
    std::vector<int> sizes_;
    std::optional<KeyFileRelease> keyFile_;
    std::optional<KeySource> keys_;
    // Each plug-in's copies, its own for the whole run (null for the five, whose copies are
    // new[] arrays as the control window makes them).
    std::vector<std::unique_ptr<GuardedArrays>> guarded_;
    std::unique_ptr<KernelProbe> probe_;  // with kernelEvidence, made by the thread that measures
    std::optional<Calibration> calibration_;
    // Per routine, the threads its turns left running that no handed-on turn has counted yet.
    std::vector<int> threadsLeft_;
};

}  // namespace kestrova
