// One field of a saved run read with its checks: present, of its type, finite, in range.
#include <climits>
#include <cmath>

#include "saved_run_parts.h"

namespace kestrova::saved {

[[noreturn]] void refuse(const std::string& reason) {
    throw Refusal{reason};
}

const Json& member(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) refuse(where + " has no \"" + key + "\"");
    return object[key];
}

std::string text(const Json& object, const char* key, const std::string& where) {
    const Json& v = member(object, key, where);
    if (!v.is_string()) refuse(where + "'s \"" + key + "\" is not a string");
    return v.get<std::string>();
}

double number(const Json& object, const char* key, const std::string& where) {
    const Json& v = member(object, key, where);
    if (!v.is_number()) refuse(where + "'s \"" + key + "\" is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) refuse(where + "'s \"" + key + "\" is not finite");
    return d;
}

long long integer(const Json& object, const char* key, const std::string& where, long long least,
                  long long most) {
    const Json& v = member(object, key, where);
    if (!v.is_number_integer()) refuse(where + "'s \"" + key + "\" is not a whole number");
    // Unsigned values above LLONG_MAX would wrap: they are out of range anyway.
    if (v.is_number_unsigned() &&
        v.get<unsigned long long>() > static_cast<unsigned long long>(most))
        refuse(where + "'s \"" + key + "\" is out of range");
    const long long i = v.get<long long>();
    if (i < least || i > most) refuse(where + "'s \"" + key + "\" is out of range");
    return i;
}

double unitScale(const std::string& unit, const std::string& where) {
    if (unit == "ns") return 1;
    if (unit == "us") return 1e3;
    if (unit == "ms") return 1e6;
    if (unit == "s") return 1e9;
    refuse(where + "'s time_unit \"" + unit + "\" is none of ns, us, ms and s");
}

double nanoseconds(const Json& e, const char* key, const std::string& where, double scale) {
    // No clock a run reads comes near either bound (a tick is a nanosecond, shared by at most a
    // million iterations), yet inside them every square the statistics take, every logarithm and
    // ratio the axes take, stays a normal double: a subnormal time drew every path as NaN.
    constexpr double least = 1e-30, most = 1e30;
    const double ns = number(e, key, where) * scale;
    if (!std::isfinite(ns) || ns > most)
        refuse(where + "'s \"" + key + "\" is too large for a time (above 1e30 ns)");
    if (ns != 0 && std::fabs(ns) < least)
        refuse(where + "'s \"" + key + "\" is too small for a time (below 1e-30 ns, yet not 0)");
    return ns;
}

KernelEvidence evidence(const Json& e, const std::string& where, double scale) {
    KernelEvidence k;
    if (!e.contains("run_queue_time")) return k;
    const auto time = [&](const char* key) {
        const double ns = nanoseconds(e, key, where, scale);
        if (ns < 0) refuse(where + "'s \"" + key + "\" is negative");
        return ns;
    };
    k.runQueueNs = time("run_queue_time");
    k.otherThreadsNs = time("other_threads_time");
    k.stealNs = time("steal_time");
    optional(e, "voluntary_switches", [&] {
        k.voluntarySwitches = integer(e, "voluntary_switches", where, 0, LLONG_MAX);
        k.involuntarySwitches = integer(e, "involuntary_switches", where, 0, LLONG_MAX);
    });
    k.otherThreads = static_cast<int>(integer(e, "other_threads", where, 0, INT_MAX));
    return k;
}

}  // namespace kestrova::saved
