/*
 * Turns a finished run's BatchReport into CSV, JSON and summary lines, reads a run's record back
 * from that JSON, and writes output files that appear whole. analyse fills the report's growth
 * fits and, for careful runs, its overlapping min-max ranges; toJson and summaryLines read those
 * fields, so analyse has to run before them. The record's per-routine time vectors are reached
 * through timesOf by sort index. That index also orders csvNames, routineNames and every
 * per-routine array of a size's measurement. OutputFile keeps uncommitted temporary paths in fixed
 * file-scope buffers so that a signal handler can unlink them.
 */
#include "output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "SortGraph.h"

using Json = nlohmann::ordered_json;
using kestrova::routineCount;
using kestrova::routineNames;

namespace {

// The CSV's names of the routines, in sort index order.
const char* const csvNames[routineCount] = {"insertion_sort", "binary_insertion_sort", "shell_sort",
                                            "merge_sort", "quick_sort"};

// Every order other than random and ordered reads as "reversed", including any value the switch
// does not name.
const char* orderName(kestrova::KeyOrder order) {
    switch (order) {
        case kestrova::KeyOrder::random:
            return "random";
        case kestrova::KeyOrder::ordered:
            return "ordered";
        default:
            return "reversed";
    }
}

// Maps a sort index in 0..routineCount-1 to the record's time vector for that routine, in the same
// order as csvNames and routineNames.
const std::vector<double>& timesOf(const SortGraph& sg, int index) {
    const std::vector<double>* times[routineCount] = {&sg.isTimes, &sg.bisTimes, &sg.ssTimes,
                                                      &sg.msTimes, &sg.qsTimes};
    return *times[index];
}

// The cast removes only the const that this call itself added, because sg is a non-const SortGraph
// here.
std::vector<double>& timesOf(SortGraph& sg, int index) {
    return const_cast<std::vector<double>&>(timesOf(static_cast<const SortGraph&>(sg), index));
}

// "points" is always written, and the fitted values only when the fit is valid, so a fit with too
// few sizes is an object holding "points" alone.
Json fitJson(const GrowthFit& fit) {
    Json j;
    j["points"] = fit.points;
    if (!fit.valid) return j;
    j["best"] = fit.best;
    j["coefficient"] = fit.coefficient;
    j["rms"] = fit.rms;
    j["exponent"] = fit.exponent;
    j["exponent_stderr"] = fit.exponentError;
    return j;
}

// The MHz figure is rounded to the nearest int (2893.6 gives 2894). A run without a seed writes 0.
// "compiler" is present only for clang or GCC builds.
Json contextJson(const BatchReport& r) {
    const MachineInfo& m = r.machine;
    Json c;
    c["date"] = m.date;
    c["host_name"] = m.hostName;
    c["executable"] = "kestrova-batch";
    c["num_cpus"] = m.cpus;
    c["mhz_per_cpu"] = static_cast<int>(std::lround(m.mhz));
    c["cpu_scaling_enabled"] = frequencyScaling(m);
    Json caches = Json::array();
    for (const CacheInfo& cache : m.caches) {
        caches.push_back({{"type", cache.type},
                          {"level", cache.level},
                          {"size", cache.size},
                          {"num_sharing", cache.sharing}});
    }
    c["caches"] = caches;
    c["load_avg"] = {m.load[0], m.load[1], m.load[2]};
    c["library_build_type"] = KESTROVA_BUILD_TYPE;
    c["kestrova_version"] = KESTROVA_VERSION;
#if defined(__clang__)
    c["compiler"] = "clang " __clang_version__;
#elif defined(__GNUC__)
    c["compiler"] = "GCC " __VERSION__;
#endif
    c["lower"] = r.inputs.lower;
    c["upper"] = r.inputs.upper;
    c["points"] = r.inputs.points;
    c["iterations"] = r.inputs.iterations;
    c["order"] = orderName(r.inputs.order);
    c["seed"] = r.inputs.seed.value_or(0);
    c["method"] = r.method.careful ? "careful" : "single batch";
    c["batches"] = r.method.batches;
    // The CPU clock depends on the method: the thread's clock when careful, the process's clock
    // otherwise.
    c["timer"] = "steady_clock per batch; cpu_time from " +
                 std::string(r.method.careful ? "the thread's" : "the process's") + " CPU clock";
    c["malloc_keeps_freed_memory"] = r.mallocKeepsFreedMemory;
    return c;
}

// Holds the fields shared by iteration and aggregate entries. family_index and sort_index both
// take the routine index, and recordFromJson reads sort_index, size_index and size back.
Json entry(const std::string& name, const std::string& runName, int family, int instance,
           int sizeIndex, int size) {
    Json e;
    e["name"] = name;
    e["family_index"] = family;
    e["per_family_instance_index"] = instance;
    e["run_name"] = runName;
    e["size_index"] = sizeIndex;
    e["sort_index"] = family;
    e["size"] = size;
    return e;
}

// True only for an integer JSON number, so 3.0 or "3" fails and recordFromJson rejects the entry.
bool isCount(const Json& j, const char* key) {
    return j.contains(key) && j[key].is_number_integer();
}

}  // namespace

std::string shortest(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Writes the header, then one row per record size. A row reads (*r.sizes)[k] beside keySizes[k],
// so sizes needs an entry for each record size. With counts and careful both on, a row has 1 + 5 +
// 5 + 10 = 21 fields.
std::string toCsv(const BatchReport& r) {
    std::string csv = "size";
    for (const char* name : csvNames)
        csv += std::string(",") + name;
    if (r.method.counts) {
        for (const char* name : csvNames)
            csv += std::string(",") + name + "_count";
    }
    if (r.method.careful) {
        for (const char* name : csvNames)
            csv += std::string(",") + name + "_min," + name + "_max";
    }
    csv += "\n";
    const SortGraph& sg = *r.record;
    for (std::size_t k = 0; k < sg.keySizes.size(); ++k) {
        const kestrova::SizeMeasurement& m = (*r.sizes)[k];
        csv += std::to_string(sg.keySizes[k]);
        for (int i = 0; i < routineCount; ++i)
            csv += "," + shortest(timesOf(sg, i)[k]);
        if (r.method.counts) {
            for (int i = 0; i < routineCount; ++i)
                csv += "," + std::to_string(m.counts[i]);
        }
        if (r.method.careful) {
            for (int i = 0; i < routineCount; ++i)
                csv += "," + shortest(m.minWall[i]) + "," + shortest(m.maxWall[i]);
        }
        csv += "\n";
    }
    return csv;
}

// For each size and routine, writes one "iteration" entry per batch, then median, min and max
// "aggregate" entries when there were several batches. With 3 batches a size gives 5 × (3 + 3) =
// 30 entries; with one batch it gives 5. The growth fits, the record's title and bounds, and, for
// careful runs, the overlaps follow.
std::string toJson(const BatchReport& r) {
    const SortGraph& sg = *r.record;
    Json benchmarks = Json::array();
    for (std::size_t k = 0; k < sg.keySizes.size(); ++k) {
        const kestrova::SizeMeasurement& m = (*r.sizes)[k];
        const int size = static_cast<int>(sg.keySizes[k]);
        for (int i = 0; i < routineCount; ++i) {
            const std::string runName = std::string(routineNames[i]) + "/" + std::to_string(size);
            // The batch count comes from batchWall, and batchCpu is indexed by the same b, so both
            // vectors must be the same length.
            const int batches = static_cast<int>(m.batchWall[i].size());
            for (int b = 0; b < batches; ++b) {
                Json e = entry(runName, runName, i, static_cast<int>(k), static_cast<int>(k), size);
                e["run_type"] = "iteration";
                e["repetitions"] = batches;
                e["repetition_index"] = b;
                e["threads"] = 1;
                e["iterations"] = static_cast<long long>(r.inputs.iterations);
                // Without batches this is the record's own time, bit for bit.
                e["real_time"] = batches == 1 ? timesOf(sg, i)[k] : m.batchWall[i][b];
                e["cpu_time"] = m.batchCpu[i][b];
                e["time_unit"] = "s";
                if (r.method.counts) e["count"] = m.counts[i];
                benchmarks.push_back(e);
            }
            // One batch gives no aggregates, and recordFromJson then takes that iteration entry as
            // the size's time.
            if (batches == 1) continue;
            // CPU min and max are taken over the batches here. Wall min and max come from the
            // measurement's minWall and maxWall. The median row pairs the record's time with
            // m.cpu.
            const auto cpu = std::minmax_element(m.batchCpu[i].begin(), m.batchCpu[i].end());
            const struct {
                const char* name;
                double real, cpu;
            } aggregates[] = {{"median", timesOf(sg, i)[k], m.cpu[i]},
                              {"min", m.minWall[i], *cpu.first},
                              {"max", m.maxWall[i], *cpu.second}};
            for (const auto& a : aggregates) {
                Json e = entry(runName + "_" + a.name, runName, i, static_cast<int>(k),
                               static_cast<int>(k), size);
                e["run_type"] = "aggregate";
                e["repetitions"] = batches;
                e["threads"] = 1;
                e["aggregate_name"] = a.name;
                e["aggregate_unit"] = "time";
                // An aggregate's iterations are its batches, not the per-batch iterations of the
                // inputs.
                e["iterations"] = batches;
                e["real_time"] = a.real;
                e["cpu_time"] = a.cpu;
                e["time_unit"] = "s";
                if (r.method.counts) e["count"] = m.counts[i];
                benchmarks.push_back(e);
            }
        }
    }

    Json growth;
    for (int i = 0; i < routineCount; ++i) {
        Json g;
        g["time"] = fitJson(r.timeFits[i]);
        if (r.method.counts) g["count"] = fitJson(r.countFits[i]);
        growth[routineNames[i]] = g;
    }
    Json json;
    json["context"] = contextJson(r);
    json["benchmarks"] = benchmarks;
    // A null title is written as an empty string, which recordFromJson accepts as a title.
    json["record"] = {{"title", sg.title != nullptr ? sg.title : ""},
                      {"max_time", sg.maxTime},
                      {"min_time", sg.minTime},
                      {"min_non_zero_time", sg.minNonZeroTime}};
    json["growth"] = growth;
    if (r.method.careful) {
        Json overlaps = Json::array();
        for (const auto& o : r.overlaps) {
            overlaps.push_back({{"routines", {routineNames[o.first], routineNames[o.second]}},
                                {"sizes", o.sizes}});
        }
        json["overlaps"] = overlaps;
    }
    // ordered_json keeps keys in insertion order, so context comes before benchmarks. dump(2)
    // indents by two spaces.
    return json.dump(2) + "\n";
}

// Parsing runs with exceptions off, so bad text gives a discarded value rather than a throw. Each
// failed check returns null with a reason. Otherwise one time is kept per size index and sort
// index, and the slots are then turned into a SortGraph.
std::unique_ptr<SortGraph> recordFromJson(const std::string& text, std::string& reason) {
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        reason = "it is not JSON";
        return nullptr;
    }
    if (!json.is_object() || !json.contains("record") || !json["record"].is_object()) {
        reason = "it has no \"record\" object";
        return nullptr;
    }
    const Json& rec = json["record"];
    if (!rec.contains("title") || !rec["title"].is_string()) {
        reason = "its record has no title";
        return nullptr;
    }
    for (const char* bound : {"max_time", "min_time", "min_non_zero_time"}) {
        if (!rec.contains(bound) || !rec[bound].is_number()) {
            reason = std::string("its record has no ") + bound;
            return nullptr;
        }
    }
    if (!json.contains("benchmarks") || !json["benchmarks"].is_array()) {
        reason = "it has no \"benchmarks\" array";
        return nullptr;
    }

    // The recorded time of each size and routine: the median aggregate where the run had
    // batches, else the one iteration entry.
    struct Slot {
        double time = 0;
        int size = -1;
        bool found = false, median = false;
    };
    // Indexed [size_index][sort_index] and grown to the highest size_index seen.
    std::vector<std::array<Slot, routineCount>> slots;
    int number = 0;
    for (const Json& e : json["benchmarks"]) {
        ++number;
        if (!e.is_object() || !isCount(e, "size_index") || !isCount(e, "sort_index") ||
            !isCount(e, "size") || !e.contains("real_time") || !e["real_time"].is_number() ||
            !e.contains("run_type") || !e["run_type"].is_string()) {
            reason = "benchmark " + std::to_string(number) +
                     " lacks size_index, sort_index, size, run_type or real_time";
            return nullptr;
        }
        // Read as long long so that values beyond int are range-checked before any narrowing.
        const long long k = e["size_index"], i = e["sort_index"], size = e["size"];
        // size must fit the record's 32-bit unsigned key sizes, and sort_index must name one of
        // the routineCount routines.
        if (k < 0 || k > INT_MAX || i < 0 || i >= routineCount || size < 0 ||
            size > static_cast<long long>(UINT32_MAX)) {
            reason = "benchmark " + std::to_string(number) + " has an index or size out of range";
            return nullptr;
        }
        // Every size has an entry per routine, so a whole file has fewer sizes than entries: the
        // slots never outgrow the file, whatever index a damaged one names.
        if (static_cast<std::size_t>(k) >= json["benchmarks"].size()) {
            reason = "benchmark " + std::to_string(number) + " has a size_index beyond the entries";
            return nullptr;
        }
        if (static_cast<std::size_t>(k) >= slots.size())
            slots.resize(static_cast<std::size_t>(k) + 1);
        Slot& slot = slots[k][i];
        // Only a "median" aggregate or an iteration entry whose repetitions is 1 or absent gives a
        // time. Per-batch iterations and min or max aggregates are skipped.
        const bool median =
            e["run_type"] == "aggregate" && e.value("aggregate_name", "") == "median";
        const bool single = e["run_type"] == "iteration" && e.value("repetitions", 1) == 1;
        if (!median && !single) continue;
        // Two entries of one kind for a slot fail, as does any size that differs from the slot's.
        // A median that follows a single iteration replaces it, and a single iteration that
        // follows a median is skipped below.
        if ((slot.found && slot.median == median) || (slot.size >= 0 && slot.size != size)) {
            reason = "benchmark " + std::to_string(number) + " repeats or contradicts another";
            return nullptr;
        }
        if (slot.found && slot.median) continue;  // a median outranks its batches
        slot = {e["real_time"].get<double>(), static_cast<int>(size), true, median};
    }

    // A title longer than titleSize - 1 chars is cut by snprintf.
    char* title = new char[SortGraph::titleSize];
    std::snprintf(title, SortGraph::titleSize, "%s", rec["title"].get<std::string>().c_str());
    auto sg = std::make_unique<SortGraph>(title);
    // Every size index up to the highest one seen needs all routines and one agreed size, so
    // indices 0 and 2 without 1 fail here.
    for (std::size_t k = 0; k < slots.size(); ++k) {
        for (int i = 0; i < routineCount; ++i) {
            if (!slots[k][i].found) {
                reason = "the routines have times for unequal numbers of sizes (size " +
                         std::to_string(k) + " of " + routineNames[i] + " is missing)";
                return nullptr;
            }
            if (slots[k][i].size != slots[k][0].size) {
                reason = "the routines disagree on size " + std::to_string(k);
                return nullptr;
            }
            timesOf(*sg, i).push_back(slots[k][i].time);
        }
        // The size is taken from routine 0, which the check above has shown equal for every
        // routine.
        sg->keySizes.push_back(static_cast<std::uint32_t>(slots[k][0].size));
    }
    // The bounds as the run's recording rule left them; they need not be the extremes.
    sg->maxTime = rec["max_time"];
    sg->minTime = rec["min_time"];
    sg->minNonZeroTime = rec["min_non_zero_time"];
    return sg;
}

// Each routine's times, and its counts when counted, go to fitGrowth against the sizes. overlaps
// is cleared first so a second call does not add to it. Overlaps are then rebuilt only for careful
// runs.
void analyse(BatchReport& r) {
    const SortGraph& sg = *r.record;
    const std::vector<double> sizes(sg.keySizes.begin(), sg.keySizes.end());
    for (int i = 0; i < routineCount; ++i) {
        r.timeFits[i] = fitGrowth(sizes, timesOf(sg, i));
        if (r.method.counts) {
            std::vector<double> counts;
            for (const auto& m : *r.sizes)
                counts.push_back(static_cast<double>(m.counts[i]));
            r.countFits[i] = fitGrowth(sizes, counts);
        }
    }
    r.overlaps.clear();
    if (!r.method.careful) return;
    for (int a = 0; a < routineCount; ++a) {
        for (int b = a + 1; b < routineCount; ++b) {
            BatchReport::Overlap o{a, b, {}};
            for (const auto& m : *r.sizes) {
                // Closed ranges overlap when each minimum is at most the other's maximum: [1.0,
                // 1.4] and [1.3, 2.0] overlap, [1.0, 1.2] and [1.3, 2.0] do not.
                if (m.minWall[a] <= m.maxWall[b] && m.minWall[b] <= m.maxWall[a])
                    o.sizes.push_back(m.size);
            }
            if (!o.sizes.empty()) r.overlaps.push_back(o);
        }
    }
}

// Gives the seed line, the time fits, the count fits when counted, and the overlaps when careful.
// Every line goes through a 512-byte buffer, so snprintf cuts a longer line such as a long size
// list at 511 chars.
std::vector<std::string> summaryLines(const BatchReport& r) {
    std::vector<std::string> lines;
    char line[512];
    if (r.inputs.order == kestrova::KeyOrder::random) {
        std::snprintf(line, sizeof line, "seed %u (--seed %u repeats these keys)",
                      r.inputs.seed.value_or(0), r.inputs.seed.value_or(0));
    } else {
        std::snprintf(line, sizeof line, "seed %u (unused: %s keys need none)",
                      r.inputs.seed.value_or(0),
                      r.inputs.order == kestrova::KeyOrder::ordered ? "ordered" : "reversed");
    }
    lines.push_back(line);
    const auto addFits = [&](const char* heading, const std::array<GrowthFit, routineCount>& fits) {
        lines.push_back(heading);
        for (int i = 0; i < routineCount; ++i) {
            const GrowthFit& f = fits[i];
            if (!f.valid) {
                std::snprintf(line, sizeof line, "  %-20s too few sizes to fit (%d)",
                              routineNames[i], f.points);
            } else {
                // Two points fix the line exactly: there is no error to give.
                char error[32] = "";
                // The error is shown only with more than two points.
                if (f.points > 2) std::snprintf(error, sizeof error, " +- %.3f", f.exponentError);
                std::snprintf(line, sizeof line,
                              "  %-20s %-8s c = %-10.4g rms = %5.1f %%   exponent %.3f%s",
                              routineNames[i], f.best.c_str(), f.coefficient, 100.0 * f.rms,
                              f.exponent, error);
            }
            lines.push_back(line);
        }
    };
    addFits("growth of the time per sort (best of n, n log n, n^2; free exponent of log t):",
            r.timeFits);
    if (r.method.counts) {
        addFits("growth of the operation counts (insertion and Shell counts search forward):",
                r.countFits);
    }
    if (r.method.careful) {
        if (r.overlaps.empty()) {
            lines.push_back("no two routines' min-max ranges overlap at any size");
        } else {
            lines.push_back("overlapping min-max ranges (the plot cannot tell these apart there):");
            for (const auto& o : r.overlaps) {
                std::string sizes;
                for (int s : o.sizes)
                    sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
                std::snprintf(line, sizeof line, "  %s and %s at %s", routineNames[o.first],
                              routineNames[o.second], sizes.c_str());
                lines.push_back(line);
            }
        }
    }
    return lines;
}

namespace {

// Temporary files not yet committed, for removal from a signal handler: fixed buffers, no
// allocation there.
constexpr int maxTemporaries = 8;
// Slot i's path counts only while temporaryUsed[i] is 1. The flag is set after mkstemp has filled
// the name and cleared after rename or unlink, so the handler never sees a half-written name.
char temporaries[maxTemporaries][PATH_MAX];
volatile std::sig_atomic_t temporaryUsed[maxTemporaries];

// "a.csv" gives ".", "/a.csv" gives "/" and "out/a.csv" gives "out".
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Uses only flag reads and unlink, with no allocation, so it can run inside a signal handler.
void OutputFile::removeAllTemporaries() {
    for (int i = 0; i < maxTemporaries; ++i) {
        if (temporaryUsed[i]) unlink(temporaries[i]);
    }
}

// "-" opens nothing. An existing non-regular file is opened for writing in place. Anything else
// gets a hidden mkstemp file in the target's directory. An existing regular file must be writable,
// and realpath resolves links in it so the rename replaces the file named. A path that does not
// exist is kept as given.
bool OutputFile::open(const std::string& path, std::string& error) {
    path_ = path;
    if (path == "-") {
        open_ = true;
        return true;
    }
    target_ = path;
    struct stat target {};
    if (stat(path.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) {
            error = "it is a folder";
            return false;
        }
        if (!S_ISREG(target.st_mode)) {
            // Without a reader a pipe would block the open until one came: refuse it instead.
            fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // O_NONBLOCK is cleared after the open so later writes block as usual. ENXIO is what a
            // non-blocking write-open of a pipe with no reader returns.
            if (fd_ < 0 || fcntl(fd_, F_SETFL, 0) != 0) {
                error = errno == ENXIO ? "it is a pipe that nothing reads" : std::strerror(errno);
                return false;
            }
            inPlace_ = true;
            open_ = true;
            return true;
        }
        if (access(path.c_str(), W_OK) != 0) {
            error = "it is not writable";
            return false;
        }
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr) target_ = resolved;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string dir = directoryOf(target_);
    // "/tmp/out/run.json" gives "/tmp/out/.run.json.XXXXXX", "run.json" gives "./.run.json.XXXXXX"
    // and "/run.json" gives "/.run.json.XXXXXX".
    const std::string pattern = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    if (pattern.size() >= PATH_MAX) {
        error = "the path is too long";
        return false;
    }
    // Finds the first free slot, so at most maxTemporaries (8) uncommitted files exist at once.
    for (slot_ = 0; slot_ < maxTemporaries && temporaryUsed[slot_]; ++slot_) {
    }
    if (slot_ == maxTemporaries) {
        error = "too many output files";
        return false;
    }
    std::snprintf(temporaries[slot_], PATH_MAX, "%s", pattern.c_str());
    fd_ = mkstemp(temporaries[slot_]);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    temporaryUsed[slot_] = 1;
    open_ = true;
    return true;
}

// "-" goes to stdout in one fwrite. Otherwise write is looped until every byte is out, retrying on
// EINTR and reporting ENOSPC for a write of zero bytes. In-place files are then just closed.
// Temporaries get their mode, fsync, close and rename, in that order.
bool OutputFile::commit(const std::string& content, std::string& error) {
    if (path_ == "-") {
        if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() ||
            std::fflush(stdout) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd_, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (inPlace_) {
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    // Readable like any file the user makes (mkstemp's are private), then durable, then in place.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    if (fsync(fd_) != 0 || close(fd_) != 0) {
        error = std::strerror(errno);
        fd_ = -1;
        return false;
    }
    fd_ = -1;
    // The temporary sits in the target's directory, so rename replaces the target in one step. On
    // failure the slot stays marked and the destructor unlinks the temporary.
    if (rename(temporaries[slot_], target_.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // Clearing the flag keeps the destructor and the signal handler away from the renamed file.
    temporaryUsed[slot_] = 0;
    return true;
}

// Closes any descriptor still open and unlinks a temporary that was never committed.
OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    if (slot_ >= 0 && slot_ < maxTemporaries && temporaryUsed[slot_]) {
        unlink(temporaries[slot_]);
        temporaryUsed[slot_] = 0;
    }
}
