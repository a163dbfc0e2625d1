// kestrova-batch's sink of a run: each measured turn into the run record, and what is kept when
// the run stops early, said on the console.
#pragma once

#include <chrono>
#include <string>

#include "console.h"
#include "record.h"
#include "sink.h"

namespace kestrova {

class RecordSink : public RunSink {
public:
    // `record` holds the run's routines, method and asked batches; the sink fills the rest.
    RecordSink(RunRecord& record, Console& console) : record_(record), console_(console) {}

    void started(std::uint32_t seed, const std::vector<int>& sizes) override;
    void turnMeasured(const MeasuredTurn& turn) override;
    void countMeasured(int routine, int k, long long count) override;
    void warmedUp(double seconds) override;
    void calibrated(int, double wallNs, double cpuNs, const KernelEvidence& evidence) override {
        record_.calibrationWall.push_back(wallNs);
        record_.calibrationCpu.push_back(cpuNs);
        record_.calibrationEvidence.push_back(evidence);
    }
    void roundDone(int round) override;
    void stopped(const Completion& kept) override;
    void wrongResult(const std::string& what) override;

    // What a routine got wrong, when the run ended for it; empty otherwise.
    const std::string& wrong() const { return wrong_; }

private:
    void clear();

    RunRecord& record_;
    Console& console_;
    std::string wrong_;
    std::chrono::steady_clock::time_point roundsStart_;  // the warm-up's end
};

}  // namespace kestrova
