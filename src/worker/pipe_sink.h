// The worker's sink of a run: each call of the run loop becomes a message to kestrova-batch, sent
// in batches (a size, a round, a stop) so that the other process seldom wakes while routines are
// timed.
#pragma once

#include <locale.h>
#include <sys/types.h>

#include <string>

#include "sink.h"
#include "worker_now.h"

namespace kestrova {

class PipeSink : public RunSink {
public:
    // `fd`: the pipe to kestrova-batch; `now`: the shared record of what is being done.
    PipeSink(int fd, WorkerNow& now);

    void started(std::uint32_t seed, const std::vector<int>& sizes) override;
    void sizeStarts(int k) override;
    void turnStarts(int routine, int k) override;
    void turnMeasured(const MeasuredTurn& turn) override;
    void countMeasured(int routine, int k, long long count) override;
    void warmedUp(double seconds) override;
    void calibrated(int round, double wallNs, double cpuNs,
                    const KernelEvidence& evidence) override;
    void roundDone(int round) override;
    void stopped(const Completion& kept) override;
    void wrongResult(const std::string& what) override;

    // Sends what is held; false when kestrova-batch is gone.
    bool flush();
    // Adds a message and sends everything held at once.
    bool send(const std::string& message);
    // Whether the worker's allocator keeps freed memory, for the run record: said with started.
    void allocatorKeepsFreedMemory(bool kept) { mallocKept_ = kept; }
    // The locale this thread goes back to after every turn: a plug-in may have changed it.
    void keepLocale(locale_t locale) { locale_ = locale; }
    // Every turn, count and calibration sent as it ends: kestrova-batch bounds the time between
    // two messages by --turn-limit, and a healthy turn must never look like a silent one.
    void sendEachTurn(bool each) { sendEachTurn_ = each; }

private:
    void hold(const std::string& message);

    // A plug-in that forks leaves a second worker behind it: only the first one speaks.
    void quitUnlessTheWorker() const;

    int fd_;
    WorkerNow& now_;
    pid_t pid_;
    locale_t locale_ = static_cast<locale_t>(nullptr);
    std::vector<int> sizes_;
    std::string held_;
    bool mallocKept_ = false;
    bool sendEachTurn_ = false;
};

}  // namespace kestrova
