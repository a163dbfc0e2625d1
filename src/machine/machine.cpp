// The facts of the machine a run measured on, read from /proc and /sys, and when they warn of
// noise.
#include "machine.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

namespace kestrova {

namespace {

// Empty both when the file cannot be opened and when its first line is empty; callers treat empty
// as absent, which ends the cache loop and skips a governor.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "32K" or "1024K" or "8M" into bytes.
long long cacheBytes(const std::string& text) {
    // strtoll reads the leading digits and `end` stops at the suffix: "32K" gives 32 × 1024 =
    // 32768, "8M" gives 8388608, a bare number is taken as bytes, and text without digits gives 0.
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end != nullptr && (*end == 'K' || *end == 'k')) return value * 1024;
    if (end != nullptr && (*end == 'M' || *end == 'm')) return value * 1024 * 1024;
    return value;
}

// "0-1,4" lists three processors.
int cpuListCount(const std::string& list) {
    int count = 0;
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');) {
        int first = 0, last = 0;
        // "0-1,4": the part "0-1" scans both numbers and adds 1 - 0 + 1 = 2; the part "4" scans
        // only one number, so it counts as 1, for 3 in all. Empty parts add nothing.
        if (std::sscanf(part.c_str(), "%d-%d", &first, &last) == 2) {
            count += last - first + 1;
        } else if (!part.empty()) {
            ++count;
        }
    }
    return count;
}

}  // namespace

MachineInfo readMachine() {
    MachineInfo m;
    char text[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // %z gives "+0100"; inserting ":" before the last two characters makes "+01:00". The size
    // check keeps the insert position from going below zero.
    m.date = text;
    // %z gives +0100; ISO 8601 as Google Benchmark writes it has +01:00.
    if (m.date.size() >= 5) m.date.insert(m.date.size() - 2, ":");

    char host[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminator at the end even if the name
    // is cut.
    if (gethostname(host, sizeof host - 1) == 0) m.hostName = host;
    // sysconf can return -1; cpus is then not positive, so no governors are read and the load
    // warning is skipped.
    m.cpus = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));

    // The first processor's lines, up to the blank line; the others repeat them.
    std::ifstream cpuinfo("/proc/cpuinfo");
    // Stopping at the first blank line keeps only the first processor's block.
    for (std::string line; std::getline(cpuinfo, line) && !line.empty();) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (line.rfind("cpu MHz", 0) == 0) m.mhz = std::atof(line.c_str() + colon + 1);
        if (line.rfind("model name", 0) == 0) {
            const std::size_t start = line.find_first_not_of(" \t", colon + 1);
            if (start != std::string::npos) m.cpuModel = line.substr(start);
        }
    }
    // Counts up from index0 until a directory has no readable type.
    for (int index = 0;; ++index) {
        const std::string dir =
            "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        const std::string type = firstLine(dir + "type");
        if (type.empty()) break;
        CacheInfo cache;
        cache.type = type;
        cache.level = std::atoi(firstLine(dir + "level").c_str());
        cache.size = cacheBytes(firstLine(dir + "size"));
        cache.sharing = cpuListCount(firstLine(dir + "shared_cpu_list"));
        m.caches.push_back(cache);
    }
    double load[3];
    // The three averages are copied only when all three were read; otherwise they stay 0.
    if (getloadavg(load, 3) == 3) std::copy(load, load + 3, m.load);
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string name = line.substr(12);
        // The first and last characters are dropped when the value starts with a quote. A later
        // PRETTY_NAME line overwrites an earlier one.
        if (name.size() >= 2 && (name[0] == '"' || name[0] == '\''))
            name = name.substr(1, name.size() - 2);
        m.os = name;
    }
    utsname system{};
    if (uname(&system) == 0) m.kernel = std::string(system.sysname) + " " + system.release;
    // Processors 0 to cpus - 1 only; those without a governor file add nothing, so the list can be
    // shorter than cpus.
    for (int cpu = 0; cpu < m.cpus; ++cpu) {
        const std::string governor = firstLine("/sys/devices/system/cpu/cpu" + std::to_string(cpu) +
                                               "/cpufreq/scaling_governor");
        if (!governor.empty()) m.governors.push_back(governor);
    }
    return m;
}

std::string scalingGovernor(const MachineInfo& machine) {
    for (const std::string& g : machine.governors) {
        if (g != "performance") return g;
    }
    return {};
}

std::string governorList(const MachineInfo& machine) {
    // The set drops duplicates and sorts the names alphabetically.
    const std::set<std::string> governors(machine.governors.begin(), machine.governors.end());
    std::string text;
    for (const std::string& g : governors)
        text += (text.empty() ? "" : ", ") + g;
    return text;
}

bool frequencyScaling(const MachineInfo& machine) {
    return !scalingGovernor(machine).empty();
}

std::vector<std::string> noiseWarnings(const MachineInfo& machine) {
    std::vector<std::string> warnings;
    char line[256];
    if (const std::string other = scalingGovernor(machine); !other.empty()) {
        std::snprintf(line, sizeof line,
                      "warning: CPU frequency scaling is set to \"%s\", not \"performance\": the "
                      "clock speed may change during the run, and the times with it.",
                      other.c_str());
        warnings.push_back(line);
    }
    // With 4 processors, a one-minute load above 2.0 warns.
    if (machine.cpus > 0 && machine.load[0] > machine.cpus / 2.0) {
        std::snprintf(line, sizeof line,
                      "warning: the load average is %.2f on %d processors: other work competes "
                      "with the sorts, and single points may move a lot.",
                      machine.load[0], machine.cpus);
        warnings.push_back(line);
    }
    return warnings;
}

}  // namespace kestrova
