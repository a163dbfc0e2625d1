// What a run records about the machine it measured on, and whether that machine looks noisy.
#pragma once

#include <string>
#include <vector>

namespace kestrova {

struct CacheInfo {
    std::string type;  // "Data", "Instruction" or "Unified"
    int level = 0;
    long long size = 0;  // bytes
    int sharing = 0;     // processors that share it
};

struct MachineInfo {
    std::string date;  // ISO 8601, local time with offset
    std::string hostName;
    int cpus = 0;
    std::string cpuModel;  // /proc/cpuinfo's "model name"; empty when it has none
    double mhz = 0;        // 0 when unknown
    std::vector<CacheInfo> caches;
    double load[3] = {0, 0, 0};
    std::vector<std::string> governors;  // each processor's frequency governor, where there is one
    std::string os;      // /etc/os-release's PRETTY_NAME: "Debian GNU/Linux 12 (bookworm)"
    std::string kernel;  // the kernel's name and release: "Linux 6.1.0-18-amd64"
};

MachineInfo readMachine();

// Lines that warn of a noisy measurement: frequency scaling not at "performance", or a load
// average above half the processors. Empty when neither applies.
std::vector<std::string> noiseWarnings(const MachineInfo& machine);
// True when any governor is known and not "performance".
bool frequencyScaling(const MachineInfo& machine);
// The first processor's governor that is not "performance"; empty when there is none.
std::string scalingGovernor(const MachineInfo& machine);
// The processors' governors, each once, in order ("performance, powersave"); empty when unknown.
std::string governorList(const MachineInfo& machine);

}  // namespace kestrova
