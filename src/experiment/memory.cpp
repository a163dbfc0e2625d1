#include "memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kestrova {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A small system file, or "" when it cannot be read.
std::string readFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        char chunk[512];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

// The value of a "Name: N kB" line of a /proc file, in bytes; infinity when there is none. No
// streams here: they would swallow a failed allocation and read on as if the line were missing.
double kibField(const std::string& text, const char* name) {
    for (const char* at = std::strstr(text.c_str(), name); at != nullptr;
         at = std::strstr(at + 1, name)) {
        unsigned long long kib = 0;
        if ((at == text.c_str() || at[-1] == '\n') &&
            std::sscanf(at + std::strlen(name), ": %llu kB", &kib) == 1) {
            return 1024.0 * static_cast<double>(kib);
        }
    }
    return infinity;
}

}  // namespace

double memAvailableBytes(const std::string& meminfo) {
    return kibField(meminfo, "MemAvailable");
}

double addressSpaceHeadroom(double limit, double inUse) {
    if (!(limit < infinity)) return infinity;
    return std::max(0.0, limit - inUse);
}

double cgroupHeadroom(const std::string& max, const std::string& current) {
    char* end = nullptr;
    const double limit = std::strtod(max.c_str(), &end);
    // "max" (no limit) and anything unreadable leave the cgroup out of the account.
    if (end == max.c_str()) return infinity;
    const double used = std::strtod(current.c_str(), nullptr);
    return std::max(0.0, limit - used);
}

double availableMemory() {
    // MemAvailable counts the page cache the kernel would hand back; free pages alone understate.
    double available = memAvailableBytes(readFile("/proc/meminfo"));
    if (!(available < infinity)) {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = static_cast<double>(pages) * static_cast<double>(pageSize);
    }

    // ulimit -v: what the process has mapped already counts against it.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        double vmSize = kibField(readFile("/proc/self/status"), "VmSize");
        if (!(vmSize < infinity)) vmSize = 0.0;
        available =
            std::min(available, addressSpaceHeadroom(static_cast<double>(limit.rlim_cur), vmSize));
    }

    // A cgroup v2 limit on this process's group or any group above it ("0::/path").
    const std::string cgroup = readFile("/proc/self/cgroup");
    if (cgroup.rfind("0::", 0) == 0) {
        std::string path = cgroup.substr(3);
        path = path.substr(0, path.find('\n'));
        for (;;) {
            const std::string dir = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
            available = std::min(available, cgroupHeadroom(readFile(dir + "/memory.max"),
                                                           readFile(dir + "/memory.current")));
            if (path.empty() || path == "/") break;
            const std::size_t slash = path.rfind('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    // Unknown everywhere: leave it to the allocation, whose failure the run survives.
    return available;
}

}  // namespace kestrova
