// How much memory a run may still take: the system's, the address-space limit's and the cgroup's.
#pragma once

#include <string>
#include <vector>

namespace kestrova {

// Memory a run may still take, in bytes: the least of what the system has available, what the
// address-space limit leaves and what the cgroup's memory limit leaves; infinity when none is
// known.
double availableMemory();
// The pieces of availableMemory, for tests. Each gives infinity when it does not apply.
double memAvailableBytes(const std::string& meminfo);     // MemAvailable of /proc/meminfo
double addressSpaceHeadroom(double limit, double inUse);  // RLIMIT_AS minus VmSize
// A cgroup's limit minus its use: memory.max and memory.current (v2), or memory.limit_in_bytes and
// memory.usage_in_bytes (v1). "max" (v2) and v1's "no limit", a number near 2^63, give infinity.
double cgroupHeadroom(const std::string& limit, const std::string& usage);

// The two files of one cgroup that cgroupHeadroom reads.
struct CgroupMemoryFiles {
    std::string limit, usage;
};
// Every cgroup whose memory limit binds this process, from /proc/self/cgroup (`cgroups`) and
// /proc/self/mountinfo (`mountinfo`): for the v2 hierarchy ("0::PATH") and the v1 hierarchy with
// the memory controller ("N:...memory...:PATH"), where each is mounted, the process's group and
// every group above it up to the mount's root, in the order of `cgroups`, innermost first.
std::vector<CgroupMemoryFiles> cgroupMemoryFiles(const std::string& cgroups,
                                                 const std::string& mountinfo);

}  // namespace kestrova
