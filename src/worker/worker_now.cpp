// The shared record of what the worker is doing now.
#include "worker_now.h"

#include <sys/mman.h>

#include <chrono>
#include <new>

namespace kestrova {

static_assert(std::atomic<int>::is_always_lock_free &&
                  std::atomic<std::int64_t>::is_always_lock_free,
              "the worker's state is read across processes without locks");

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void WorkerNow::set(WorkerPhase p, int r, int s) {
    // The phase last: a reader that sees it sees the routine and the size that go with it.
    phase.store(static_cast<int>(WorkerPhase::idle));
    routine.store(r);
    size.store(s);
    sinceNs.store(steadyNanoseconds());
    phase.store(static_cast<int>(p));
}

WorkerNow* mapWorkerNow() {
    void* memory =
        mmap(nullptr, sizeof(WorkerNow), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return new (memory) WorkerNow;
}

void releaseWorkerNow(WorkerNow* now) {
    if (now == nullptr) return;
    now->~WorkerNow();
    munmap(now, sizeof(WorkerNow));
}

}  // namespace kestrova
