// How much memory a run may still take: /proc/meminfo, the address-space limit and the cgroups'
// limits.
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

double cgroupHeadroom(const std::string& limit, const std::string& usage) {
    char* end = nullptr;
    const double bytes = std::strtod(limit.c_str(), &end);
    // "max" (no limit) and anything unreadable leave the cgroup out of the account; so does v1's
    // "no limit", the largest multiple of the page size below 2^63.
    if (end == limit.c_str() || bytes >= 0x1p62) return infinity;
    const double used = std::strtod(usage.c_str(), nullptr);
    return std::max(0.0, bytes - used);
}

namespace {

// One line's words, split at spaces.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t space = std::min(line.find(' ', at), line.size());
        if (space > at) out.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return out;
}

bool listHas(const std::string& commaList, const std::string& item) {
    return ("," + commaList + ",").find("," + item + ",") != std::string::npos;
}

// mountinfo writes a space in a path as \040 (and tab, newline and backslash alike).
std::string unescape(const std::string& text) {
    std::string out;
    const auto octal = [&](std::size_t k) {
        return k < text.size() && text[k] >= '0' && text[k] <= '7';
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct CgroupMount {
    bool v2;            // cgroup2, else a v1 hierarchy with the memory controller
    std::string root;   // the group that appears at the mount point
    std::string place;  // the mount point
};

std::vector<CgroupMount> cgroupMounts(const std::string& mountinfo) {
    std::vector<CgroupMount> mounts;
    for (std::size_t at = 0; at < mountinfo.size();) {
        const std::size_t end = std::min(mountinfo.find('\n', at), mountinfo.size());
        const std::vector<std::string> w = words(mountinfo.substr(at, end - at));
        at = end + 1;
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const auto dash = std::find(w.begin(), w.end(), "-");
        if (w.size() < 5 || dash == w.end() || w.end() - dash < 4) continue;
        const std::string& type = dash[1];
        const bool v2 = type == "cgroup2";
        if (v2 || (type == "cgroup" && listHas(dash[3], "memory")))
            mounts.push_back({v2, unescape(w[3]), unescape(w[4])});
    }
    return mounts;
}

}  // namespace

std::vector<CgroupMemoryFiles> cgroupMemoryFiles(const std::string& cgroups,
                                                 const std::string& mountinfo) {
    const std::vector<CgroupMount> mounts = cgroupMounts(mountinfo);
    std::vector<CgroupMemoryFiles> files;
    for (std::size_t at = 0; at < cgroups.size();) {
        const std::size_t end = std::min(cgroups.find('\n', at), cgroups.size());
        const std::string line = cgroups.substr(at, end - at);
        at = end + 1;
        // ID:CONTROLLERS:PATH; the v2 hierarchy is "0::PATH".
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool v2 = line.compare(0, second + 1, "0::") == 0;
        if (!v2 && !listHas(controllers, "memory")) continue;
        const std::string group = line.substr(second + 1);
        for (const CgroupMount& mount : mounts) {
            if (mount.v2 != v2) continue;
            // The groups from the process's up to the mount's root; a group outside the root
            // (another namespace's view) leaves only the root.
            std::string path = "/";
            if (mount.root == "/") {
                path = group;
            } else if (group.compare(0, mount.root.size(), mount.root) == 0 &&
                       (group.size() == mount.root.size() || group[mount.root.size()] == '/')) {
                path = group.substr(mount.root.size());
            }
            if (path.empty() || path[0] != '/') path = "/" + path;
            for (;;) {
                const std::string dir = mount.place + (path == "/" ? std::string() : path);
                files.push_back(v2 ? CgroupMemoryFiles{dir + "/memory.max", dir + "/memory.current"}
                                   : CgroupMemoryFiles{dir + "/memory.limit_in_bytes",
                                                       dir + "/memory.usage_in_bytes"});
                if (path == "/") break;
                const std::size_t slash = path.rfind('/');
                path = slash == 0 ? "/" : path.substr(0, slash);
            }
        }
    }
    return files;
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

    // A cgroup limit on this process's group or any group above it, v2 or v1. Without mountinfo,
    // the places where systemd mounts them.
    std::string mountinfo = readFile("/proc/self/mountinfo");
    if (mountinfo.empty()) {
        mountinfo =
            "0 0 0:0 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
            "0 0 0:0 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";
    }
    for (const CgroupMemoryFiles& files :
         cgroupMemoryFiles(readFile("/proc/self/cgroup"), mountinfo))
        available =
            std::min(available, cgroupHeadroom(readFile(files.limit), readFile(files.usage)));
    // Unknown everywhere: leave it to the allocation, whose failure the run survives.
    return available;
}

}  // namespace kestrova
