// The run loop's calls as messages, held and sent between turns.
#include "pipe_sink.h"

#include <unistd.h>

#include <cstdlib>

#include "protocol.h"

namespace kestrova {

namespace {

// More than a round of turns seldom holds; a run of many routines sends on reaching it.
constexpr std::size_t holdAtMost = 64 * 1024;

}  // namespace

PipeSink::PipeSink(int fd, WorkerNow& now) : fd_(fd), now_(now), pid_(getpid()) {}

void PipeSink::quitUnlessTheWorker() const {
    if (getpid() != pid_) _exit(0);
}

void PipeSink::hold(const std::string& message) {
    held_ += message;
    if (held_.size() >= holdAtMost || sendEachTurn_) flush();
}

bool PipeSink::flush() {
    quitUnlessTheWorker();
    if (held_.empty()) return true;
    const bool sent = writeAll(fd_, held_);
    held_.clear();
    // kestrova-batch is gone: nothing is left to measure for.
    if (!sent) _exit(0);
    return sent;
}

bool PipeSink::send(const std::string& message) {
    held_ += message;
    return flush();
}

void PipeSink::started(std::uint32_t seed, const std::vector<int>& sizes) {
    sizes_ = sizes;
    MessageWriter m(MessageType::started);
    writeStarted(m, {seed, mallocKept_, sizes});
    send(m.bytes());
}

void PipeSink::sizeStarts(int) {
    // The sizes before this one are complete: kestrova-batch may as well have them.
    flush();
}

void PipeSink::turnStarts(int routine, int k) {
    now_.set(WorkerPhase::sorting, routine, sizes_[k]);
}

void PipeSink::turnMeasured(const MeasuredTurn& t) {
    now_.clear();
    quitUnlessTheWorker();
    if (locale_ != static_cast<locale_t>(nullptr)) uselocale(locale_);
    MessageWriter m(MessageType::turn);
    writeTurn(m, t);
    hold(m.bytes());
}

void PipeSink::countMeasured(int routine, int k, long long count) {
    hold(MessageWriter(MessageType::count).i32(routine).i32(k).i64(count).bytes());
}

void PipeSink::warmedUp(double seconds) {
    hold(MessageWriter(MessageType::warmedUp).f64(seconds).bytes());
}

void PipeSink::calibrated(int round, double wallNs, double cpuNs, const KernelEvidence& evidence) {
    MessageWriter m(MessageType::calibrated);
    m.i32(round).f64(wallNs).f64(cpuNs);
    writeEvidence(m, evidence);
    hold(m.bytes());
}

void PipeSink::roundDone(int round) {
    hold(MessageWriter(MessageType::roundDone).i32(round).bytes());
    flush();
}

void PipeSink::stopped(const Completion& kept) {
    now_.clear();
    send(MessageWriter(MessageType::stopped)
             .i32(static_cast<int>(kept.why))
             .i32(kept.sizes)
             .i32(kept.rounds)
             .i32(kept.shuffledRounds ? 1 : 0)
             .bytes());
}

void PipeSink::wrongResult(const std::string& what) {
    now_.clear();
    send(MessageWriter(MessageType::wrongResult).text(what).bytes());
}

}  // namespace kestrova
