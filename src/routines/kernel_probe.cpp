// Reading the kernel's accounts of the measuring thread.
#include "kernel_probe.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestrova {

namespace {

// The file's text from its start into `buffer`, NUL-terminated; false when it cannot be read
// (the descriptor is gone: a plug-in may close what it likes in the worker).
bool readAgain(int fd, char* buffer, std::size_t size) {
    if (fd < 0) return false;
    const ssize_t got = pread(fd, buffer, size - 1, 0);
    if (got <= 0) return false;
    buffer[got] = '\0';
    return true;
}

}  // namespace

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

KernelProbe::KernelProbe() {
    schedstatFd_ = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    statFd_ = open("/proc/stat", O_RDONLY | O_CLOEXEC);
    selfStatFd_ = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    const long ticks = sysconf(_SC_CLK_TCK);
    nsPerTick_ = ticks > 0 ? 1e9 / static_cast<double>(ticks) : 0;
    // A kernel without the run queue figures writes none, or zeros throughout.
    char text[128];
    if (!readAgain(schedstatFd_, text, sizeof text)) {
        if (schedstatFd_ >= 0) close(schedstatFd_);
        schedstatFd_ = -1;
    }
}

KernelProbe::~KernelProbe() {
    for (int fd : {schedstatFd_, statFd_, selfStatFd_}) {
        if (fd >= 0) close(fd);
    }
}

double KernelProbe::stealOf(int cpu) {
    // /proc/stat is a few kilobytes: "cpu  user nice system idle iowait irq softirq steal ...",
    // then a line per processor, then the counters this does not need.
    char text[16384];
    if (nsPerTick_ <= 0 || !readAgain(statFd_, text, sizeof text)) return -1;
    char name[16];
    if (cpu >= 0) {
        std::snprintf(name, sizeof name, "\ncpu%d ", cpu);
    } else {
        std::snprintf(name, sizeof name, "cpu ");
    }
    const char* line = cpu >= 0 ? std::strstr(text, name) : text;
    if (line == nullptr) return -1;
    line += std::strlen(name);
    unsigned long long field[8] = {};
    for (unsigned long long& f : field) {
        char* end = nullptr;
        f = std::strtoull(line, &end, 10);
        if (end == line) return -1;
        line = end;
    }
    return static_cast<double>(field[7]) * nsPerTick_;
}

KernelSample KernelProbe::sample(bool before) {
    KernelSample s;
    // The slow, coarse readings (whole files of text) away from the timed interval.
    const auto coarse = [&] {
        s.cpu = sched_getcpu();
        const double steal = stealOf(s.cpu);
        s.steal = steal >= 0;
        s.stealNs = s.steal ? steal : 0;
        // num_threads is the 18th field after the command's closing parenthesis (proc(5)).
        char text[512];
        if (readAgain(selfStatFd_, text, sizeof text)) {
            const char* at = std::strrchr(text, ')');
            for (int field = 0; at != nullptr && field < 18; ++field)
                at = std::strchr(at + 1, ' ');
            if (at != nullptr) s.threads = std::atoi(at + 1);
        }
    };
    // The run queue, the switches and the clocks next to it, in mirrored order either side.
    const auto fine = [&] {
        char text[128];
        if (readAgain(schedstatFd_, text, sizeof text)) {
            unsigned long long onCpu = 0, queued = 0;
            if (std::sscanf(text, "%llu %llu", &onCpu, &queued) == 2) {
                s.schedstat = true;
                s.onCpuNs = onCpu;
                s.runQueueNs = queued;
            }
        }
        rusage usage{};
        if (getrusage(RUSAGE_THREAD, &usage) == 0) {
            s.voluntary = usage.ru_nvcsw;
            s.involuntary = usage.ru_nivcsw;
        }
    };
    const auto clocks = [&] {
        s.processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        s.threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    };
    if (before) {
        coarse();
        fine();
        clocks();
    } else {
        clocks();
        fine();
        coarse();
    }
    return s;
}

KernelEvidence evidenceBetween(const KernelSample& before, const KernelSample& after, int sorts) {
    KernelEvidence e;
    const double per = sorts > 0 ? 1.0 / sorts : 1.0;
    const double threadCpu = after.threadCpu - before.threadCpu;
    const double processCpu = after.processCpu - before.processCpu;
    e.otherThreadsNs = std::max(0.0, processCpu - threadCpu) * 1e9 * per;
    e.otherThreads = before.threads > 1 ? before.threads - 1 : 0;
    e.threadsLeft = after.threads - before.threads;
    if (before.voluntary >= 0 && after.voluntary >= 0) {
        e.voluntarySwitches = after.voluntary - before.voluntary;
        e.involuntarySwitches = after.involuntary - before.involuntary;
    }
    if (before.schedstat && after.schedstat) {
        e.runQueueNs = static_cast<double>(after.runQueueNs - before.runQueueNs) * per;
    }
    // Steal is counted per processor: a thread that moved between two has no figure of its own.
    if (before.steal && after.steal && before.cpu == after.cpu) {
        e.stealNs = std::max(0.0, after.stealNs - before.stealNs) * per;
    }
    return e;
}

}  // namespace kestrova
