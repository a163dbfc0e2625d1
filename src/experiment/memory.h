// How much memory a run may still take: the system's, the address-space limit's and the cgroup's.
#pragma once

#include <string>

namespace kestrova {

// Memory a run may still take, in bytes: the least of what the system has available, what the
// address-space limit leaves and what the cgroup's memory limit leaves; infinity when none is
// known.
double availableMemory();
// The pieces of availableMemory, for tests. Each gives infinity when it does not apply.
double memAvailableBytes(const std::string& meminfo);     // MemAvailable of /proc/meminfo
double addressSpaceHeadroom(double limit, double inUse);  // RLIMIT_AS minus VmSize
double cgroupHeadroom(const std::string& max, const std::string& current);  // memory.max, .current

}  // namespace kestrova
