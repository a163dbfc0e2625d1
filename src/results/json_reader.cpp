// The reader of saved runs: every field checked for its type and range before it is taken, and
// each benchmark entry taken into the record as soon as the parser has it whole.
#include "json_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "routine_name.h"

namespace kestrova {

namespace {

using Json = nlohmann::json;

// A failed check: the reason names the field.
struct Refusal {
    std::string reason;
};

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

// The optional fields: absent is fine, present with the wrong type is not.
template <typename Read>
void optional(const Json& object, const char* key, Read read) {
    if (object.contains(key)) read();
}

// Nanoseconds per unit, for each unit Google Benchmark writes.
double unitScale(const std::string& unit, const std::string& where) {
    if (unit == "ns") return 1;
    if (unit == "us") return 1e3;
    if (unit == "ms") return 1e6;
    if (unit == "s") return 1e9;
    refuse(where + "'s time_unit \"" + unit + "\" is none of ns, us, ms and s");
}

// A time in nanoseconds: 1e308 seconds is a finite number and an infinite time, which every
// output would write as "inf" or null.
double nanoseconds(const Json& e, const char* key, const std::string& where, double scale) {
    const double ns = number(e, key, where) * scale;
    if (!std::isfinite(ns)) refuse(where + "'s \"" + key + "\" is too large for a time");
    return ns;
}

void readMachineFacts(const Json& c, MachineInfo& m) {
    const std::string where = "the context";
    optional(c, "date", [&] { m.date = text(c, "date", where); });
    optional(c, "host_name", [&] { m.hostName = text(c, "host_name", where); });
    optional(c, "cpu_model", [&] { m.cpuModel = text(c, "cpu_model", where); });
    optional(c, "os", [&] { m.os = text(c, "os", where); });
    optional(c, "kernel", [&] { m.kernel = text(c, "kernel", where); });
    optional(c, "num_cpus",
             [&] { m.cpus = static_cast<int>(integer(c, "num_cpus", where, 0, INT_MAX)); });
    optional(c, "mhz_per_cpu", [&] { m.mhz = number(c, "mhz_per_cpu", where); });
    optional(c, "load_avg", [&] {
        const Json& load = c["load_avg"];
        if (!load.is_array() || load.size() != 3 ||
            !std::all_of(load.begin(), load.end(), [](const Json& v) {
                return v.is_number() && std::isfinite(v.get<double>());
            }))
            refuse("the context's \"load_avg\" is not three numbers");
        for (int i = 0; i < 3; ++i)
            m.load[i] = load[i].get<double>();
    });
    optional(c, "caches", [&] {
        const Json& caches = c["caches"];
        if (!caches.is_array()) refuse("the context's \"caches\" is not an array");
        for (const Json& cache : caches) {
            const std::string at = "a cache of the context";
            if (!cache.is_object()) refuse(at + " is not an object");
            m.caches.push_back({text(cache, "type", at),
                                static_cast<int>(integer(cache, "level", at, 0, 16)),
                                integer(cache, "size", at, 0, LLONG_MAX),
                                static_cast<int>(integer(cache, "num_sharing", at, 0, INT_MAX))});
        }
    });
}

// The inputs as a run takes them: a saved run whose inputs no run accepts would be written back
// as a file that is then refused.
void checkInputs(const RunRecord& r) {
    const RunInputs& in = r.inputs;
    if (in.iterations < 1) refuse("the context's \"iterations\" is below 1, which no run takes");
    if (!(in.upper > in.lower))
        refuse("the context's \"upper\" is not above its \"lower\", which no run takes");
    if (in.points < 1) refuse("the context's \"points\" is below 1, which no run takes");
    std::string refusal = rangeRefusal(in.lower, in.upper, in.points, in.iterations);
    if (!refusal.empty()) {
        if (refusal.back() == '.') refusal.pop_back();
        refuse("the context's inputs are none a run takes: " + refusal);
    }
    if (r.spacing == Spacing::geometric && in.lower < 1)
        refuse("the context's spacing is geometric, which needs a \"lower\" of at least 1");
}

// The routines the context lists, each a name a routine may have and no two that clash, as a run
// refuses them: a comma, a quote or a line end in a name would break the CSV's header, and
// mergeSort beside MergeSort the columns.
void readRoutines(const Json& c, RunRecord& r) {
    r.routines.clear();
    if (!c.contains("routines")) {
        // 0.2 timed the five, always.
        for (const Routine& routine : builtinRoutines())
            r.routines.push_back(recordRoutine(routine));
        return;
    }
    const Json& names = c["routines"];
    if (!names.is_array() || names.empty())
        refuse("the context's \"routines\" is not a list of names");
    const std::vector<Routine> builtins = builtinRoutines();
    std::unordered_map<std::string, std::string> taken;  // routineNameKey: the name that has it
    for (const Json& name : names) {
        if (!name.is_string())
            refuse("the context's \"routines\" holds something that is not a name");
        const std::string n = name.get<std::string>();
        const std::string problem = routineNameProblem(n);
        if (!problem.empty()) {
            refuse("the context's routine name \"" + printableName(n) + "\" " + problem + " (" +
                   routineNameRule + ")");
        }
        const RecordRoutine routine = recordRoutine(n);
        if (routine.sortIndex < 0) {
            for (const Routine& builtin : builtins) {
                if (routineNamesClash(n, builtin.name))
                    refuse("the context's routine " + n + " clashes with the built-in " +
                           builtin.name);
            }
        }
        const auto [at, added] = taken.emplace(routineNameKey(n), n);
        if (!added) {
            if (at->second == n) refuse("the context names routine " + n + " twice");
            refuse("the context's routines " + at->second + " and " + n +
                   " clash (names that differ only in letter case, '_', '-' or '.' are one)");
        }
        r.routines.push_back(routine);
    }
    // A plug-in's own label, where the run kept one.
    if (c.contains("routine_labels")) {
        const Json& labels = c["routine_labels"];
        if (!labels.is_array() || labels.size() != r.routines.size())
            refuse("the context's \"routine_labels\" is not a label for every routine");
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (!labels[i].is_string())
                refuse("the context's \"routine_labels\" holds something that is not text");
            const std::string label = labels[i].get<std::string>();
            const std::string problem = routineLabelProblem(label);
            if (!problem.empty())
                refuse("the context's label of " + r.routines[i].name + " " + problem);
            if (r.routines[i].sortIndex < 0) r.routines[i].label = label;
        }
    }
}

void readContext(const Json& json, RunRecord& r) {
    const Json& c = member(json, "context", "the file");
    const std::string where = "the context";
    if (!c.is_object()) refuse("its context is not an object");
    readMachineFacts(c, r.machine);
    r.inputs.lower = number(c, "lower", where);
    r.inputs.upper = number(c, "upper", where);
    r.inputs.points = number(c, "points", where);
    r.inputs.iterations = number(c, "iterations", where);
    const std::string order = text(c, "order", where);
    if (order == "given") {
        // --keys: the file's keys, in their own order.
        r.keysFile = text(c, "keys", where);
        if (r.keysFile.empty()) refuse("the context's \"keys\" names no file");
    } else if (!keyOrderFromName(order, r.inputs.order)) {
        refuse("the context's order \"" + order + "\" is unknown");
    }
    r.inputs.seed = static_cast<std::uint32_t>(integer(c, "seed", where, 0, UINT32_MAX));
    const std::string method = text(c, "method", where);
    if (method != "careful" && method != "single batch")
        refuse("the context's method \"" + method + "\" is unknown");
    r.careful = method == "careful";
    r.batchesAsked = static_cast<int>(integer(c, "batches", where, 1, maxBatches));
    optional(c, "spacing", [&] {
        const std::string spacing = text(c, "spacing", where);
        if (!spacingFromName(spacing, r.spacing))
            refuse("the context's spacing \"" + spacing + "\" is unknown");
    });
    optional(c, "command", [&] { r.command = text(c, "command", where); });
    optional(c, "kestrova_version", [&] { r.version = text(c, "kestrova_version", where); });
    optional(c, "compiler", [&] { r.compiler = text(c, "compiler", where); });
    optional(c, "library_build_type",
             [&] { r.buildType = text(c, "library_build_type", where); });
    optional(c, "counts", [&] {
        if (!c["counts"].is_boolean()) refuse("the context's \"counts\" is not true or false");
        r.counts = c["counts"].get<bool>();
    });
    optional(c, "reruns", [&] { r.reruns = integer(c, "reruns", where, 0, LLONG_MAX); });
    optional(c, "warm_up_seconds", [&] {
        r.warmUpSeconds = number(c, "warm_up_seconds", where);
        if (r.warmUpSeconds < 0) refuse("the context's \"warm_up_seconds\" is negative");
    });
    optional(c, "malloc_keeps_freed_memory", [&] {
        if (!c["malloc_keeps_freed_memory"].is_boolean())
            refuse("the context's \"malloc_keeps_freed_memory\" is not true or false");
        r.mallocKeepsFreedMemory = c["malloc_keeps_freed_memory"].get<bool>();
    });
    readRoutines(c, r);
    checkInputs(r);
}

// The benchmark entries, taken one at a time as the parser completes each, into series of one
// routine each. The routines are matched to the context's at the end, since the context may come
// after the entries.
class Entries {
public:
    // Checks entry `e` and keeps its times; refuses what no run writes.
    void take(const Json& e);
    // The series matched to the context's routines: fills the record's points, sizes and batches.
    void fill(RunRecord& r);

private:
    // One routine at one size, its batches in the order read.
    struct Slot {
        int size = -1;
        int repetitions = 0;
        std::vector<int> batch;  // each time's repetition_index
        PointRecord point;
    };
    // One routine's entries: named in this version's files, by sort index in 0.2's.
    struct Series {
        std::string name;
        int sortIndex = -1;
        long long firstEntry = 0;  // the ordinal of its first entry, for messages
        long long entries = 0;
        std::vector<Slot> slots;  // [size index]
    };

    Series& seriesOf(const Json& e, const std::string& where);
    // The slot's times in batch order; refuses a batch read twice.
    static void order(Slot& slot, const std::string& at);

    std::vector<Series> series_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::unordered_map<int, std::size_t> bySortIndex_;
    long long ordinal_ = 0;
    bool counted_ = false;
};

Entries::Series& Entries::seriesOf(const Json& e, const std::string& where) {
    if (e.contains("routine")) {
        const std::string name = text(e, "routine", where);
        const auto [at, added] = byName_.emplace(name, series_.size());
        if (added) series_.push_back({name, -1, ordinal_, 0, {}});
        return series_[at->second];
    }
    const long long last = static_cast<long long>(builtinTable().size()) - 1;
    const int index = static_cast<int>(integer(e, "sort_index", where, 0, last));
    const auto [at, added] = bySortIndex_.emplace(index, series_.size());
    if (added) series_.push_back({"", index, ordinal_, 0, {}});
    return series_[at->second];
}

void Entries::take(const Json& e) {
    const std::string where = "benchmark " + std::to_string(++ordinal_);
    if (!e.is_object()) refuse(where + " is not an object");
    const std::string runType = text(e, "run_type", where);
    text(e, "name", where);
    Series& series = seriesOf(e, where);
    // A run writes a routine's sizes in order, so an index never passes the routine's entries so
    // far: the slots grow with the file, whatever index a damaged one names.
    const long long k = integer(e, "size_index", where, 0, series.entries++);
    const int size = static_cast<int>(integer(e, "size", where, 0, INT_MAX));
    const double scale = unitScale(text(e, "time_unit", where), where);
    const double real = nanoseconds(e, "real_time", where, scale);
    const double cpu = nanoseconds(e, "cpu_time", where, scale);
    const int repetitions = static_cast<int>(integer(e, "repetitions", where, 1, maxBatches));
    long long count = -1;
    optional(e, "count", [&] { count = integer(e, "count", where, 0, LLONG_MAX); });
    integer(e, "iterations", where, 1, LLONG_MAX);
    if (runType == "aggregate") {
        text(e, "aggregate_name", where);
        return;  // remade from the batches
    }
    if (runType != "iteration") refuse(where + "'s run_type \"" + runType + "\" is unknown");
    if (real < 0 || cpu < 0) refuse(where + " has a negative time");
    const int b = repetitions == 1
                      ? 0
                      : static_cast<int>(integer(e, "repetition_index", where, 0, repetitions - 1));
    if (static_cast<std::size_t>(k) >= series.slots.size())
        series.slots.resize(static_cast<std::size_t>(k) + 1);
    Slot& slot = series.slots[static_cast<std::size_t>(k)];
    if (slot.size < 0) {
        slot.size = size;
        slot.repetitions = repetitions;
    }
    if (slot.size != size || slot.repetitions != repetitions ||
        slot.batch.size() == static_cast<std::size_t>(repetitions))
        refuse(where + " repeats or contradicts another");
    slot.batch.push_back(b);
    slot.point.wall.push_back(real);
    slot.point.cpu.push_back(cpu);
    if (count >= 0) {
        slot.point.count = count;
        counted_ = true;
    }
}

void Entries::order(Slot& slot, const std::string& at) {
    const std::size_t n = slot.batch.size();
    bool inOrder = true;
    for (std::size_t j = 0; j < n && inOrder; ++j)
        inOrder = slot.batch[j] == static_cast<int>(j);
    if (!inOrder) {
        std::vector<bool> seen(n, false);
        std::vector<double> wall(n), cpu(n);
        for (std::size_t j = 0; j < n; ++j) {
            const auto b = static_cast<std::size_t>(slot.batch[j]);
            if (seen[b]) refuse(at + " has a batch twice");
            seen[b] = true;
            wall[b] = slot.point.wall[j];
            cpu[b] = slot.point.cpu[j];
        }
        slot.point.wall = std::move(wall);
        slot.point.cpu = std::move(cpu);
    }
    slot.batch = std::vector<int>();
}

void Entries::fill(RunRecord& r) {
    const std::size_t routines = r.routines.size();
    std::unordered_map<std::string, std::size_t> routineByName;
    for (std::size_t i = 0; i < routines; ++i)
        routineByName.emplace(r.routines[i].name, i);
    std::vector<Series*> of(routines, nullptr);
    for (Series& s : series_) {
        const std::string entry = "benchmark " + std::to_string(s.firstEntry);
        std::size_t i = routines;
        if (s.sortIndex < 0) {
            const auto at = routineByName.find(s.name);
            if (at == routineByName.end())
                refuse(entry + " names routine " + printableName(s.name) +
                       ", which the context does not list");
            i = at->second;
        } else {
            for (std::size_t j = 0; j < routines; ++j) {
                if (r.routines[j].sortIndex == s.sortIndex) i = j;
            }
            if (i == routines)
                refuse(entry + " has a sort_index of a routine the context does not list");
        }
        if (of[i]) {
            refuse(entry + " names routine " + r.routines[i].name + " otherwise than benchmark " +
                   std::to_string(of[i]->firstEntry));
        }
        of[i] = &s;
    }

    std::size_t sizeCount = 0;
    for (const Series& s : series_)
        sizeCount = std::max(sizeCount, s.slots.size());
    r.sizes.clear();
    r.batches = 0;
    for (std::size_t k = 0; k < sizeCount; ++k) {
        int size = -1;
        for (std::size_t i = 0; i < routines; ++i) {
            const auto at = [&] {
                return "size " + std::to_string(k) + " of " + r.routines[i].name;
            };
            Series* s = of[i];
            if (!s || k >= s->slots.size() || s->slots[k].size < 0)
                refuse("the routines have times for unequal numbers of sizes (" + at() +
                       " is missing)");
            Slot& slot = s->slots[k];
            if (slot.batch.size() < static_cast<std::size_t>(slot.repetitions))
                refuse(at() + " lacks a batch");
            order(slot, at());
            if (size >= 0 && slot.size != size)
                refuse("the routines disagree on size " + std::to_string(k));
            if (r.batches == 0) r.batches = slot.repetitions;
            if (slot.repetitions != r.batches)
                refuse(at() + " has another number of batches than the rest");
            size = slot.size;
        }
        // A run samples its sizes in ascending order; the same size twice is possible.
        if (!r.sizes.empty() && size < r.sizes.back())
            refuse("its sizes decrease at size " + std::to_string(k) + " (" + std::to_string(size) +
                   " after " + std::to_string(r.sizes.back()) + ")");
        r.sizes.push_back(size);
    }
    // Every routine has every size now: the points move over, the series go.
    r.points.assign(routines, {});
    for (std::size_t i = 0; i < routines && sizeCount > 0; ++i) {
        r.points[i].reserve(sizeCount);
        for (Slot& slot : of[i]->slots)
            r.points[i].push_back(std::move(slot.point));
        of[i]->slots = std::vector<Slot>();
    }
    if (counted_) r.counts = true;
}

// The rounds' calibration turns, where the run had them: one per complete round, positive and
// finite, in the unit the file says.
void readCalibration(const Json& json, RunRecord& r) {
    if (!json.contains("calibration")) return;
    const std::string where = "its calibration";
    const Json& c = json["calibration"];
    if (!c.is_object()) refuse(where + " is not an object");
    const double scale = unitScale(text(c, "time_unit", where), where);
    const auto times = [&](const char* key, std::vector<double>& into) {
        const Json& list = member(c, key, where);
        if (!list.is_array() || list.size() != static_cast<std::size_t>(r.batches))
            refuse(where + "'s \"" + key + "\" is not one time per round");
        for (const Json& v : list) {
            if (!v.is_number()) refuse(where + "'s \"" + key + "\" holds something not a number");
            const double ns = v.get<double>() * scale;
            if (!(ns > 0) || !std::isfinite(ns)) refuse(where + " holds a time not above 0");
            into.push_back(ns);
        }
    };
    times("real_time", r.calibrationWall);
    times("cpu_time", r.calibrationCpu);
}

void readBounds(const Json& json, RunRecord& r) {
    if (!json.contains("record")) return;
    const Json& rec = json["record"];
    if (!rec.is_object()) refuse("its \"record\" is not an object");
    text(rec, "title", "its record");
    r.storedBounds = std::array<double, 3>{number(rec, "max_time", "its record"),
                                           number(rec, "min_time", "its record"),
                                           number(rec, "min_non_zero_time", "its record")};
}

// A TextSource's bytes as nlohmann's parser reads an input iterator: a byte at a time, from a
// buffer refilled as it empties.
class SourceBytes {
public:
    explicit SourceBytes(const TextSource& source) : source_(source), buffer_(1 << 16) {}
    bool atEnd() {
        if (at_ == filled_ && !ended_) {
            filled_ = source_(buffer_.data(), buffer_.size());
            at_ = 0;
            ended_ = filled_ == 0;
        }
        return at_ == filled_;
    }
    const char& current() const { return buffer_[at_]; }
    void advance() { ++at_; }

private:
    const TextSource& source_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, filled_ = 0;
    bool ended_ = false;
};

class SourceIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    SourceIterator() = default;  // the end
    explicit SourceIterator(SourceBytes& bytes) : bytes_(&bytes) {}
    reference operator*() const { return bytes_->current(); }
    SourceIterator& operator++() {
        bytes_->advance();
        return *this;
    }
    bool operator==(const SourceIterator& other) const { return atEnd() == other.atEnd(); }
    bool operator!=(const SourceIterator& other) const { return !(*this == other); }

private:
    bool atEnd() const { return !bytes_ || bytes_->atEnd(); }
    SourceBytes* bytes_ = nullptr;
};

// Parses the text between `first` and `last` into a record: the top object's "context" and
// "record" are kept whole, "benchmarks" is taken entry by entry, and the rest (the analysis a run
// wrote, which analyseRecord remakes) is dropped as it is read.
// nlohmann's destructor takes a tree apart through a vector it allocates, so a tree dropped while
// memory runs out would end the program from a destructor. Emptying it leaves first frees without
// allocating; the parse keeps no container deeper than keptDepth, which bounds the recursion.
constexpr int keptDepth = 4;

void dismantle(Json& value) {
    if (!value.is_structured()) return;
    for (Json& inner : value)
        dismantle(inner);
    value.clear();
}

struct Dismantled {
    Json json;
    ~Dismantled() { dismantle(json); }
};

template <typename Iterator>
bool parseRecord(Iterator first, Iterator last, RunRecord& record, std::string& reason) {
    using Event = Json::parse_event_t;
    RunRecord r;
    Entries entries;
    std::string key;  // the top object's member being read
    bool inBenchmarks = false;
    const Json::parser_callback_t take = [&](int depth, Event event, Json& parsed) {
        if (depth == 0 && event == Event::array_start) refuse("it is not a JSON object");
        if (depth == 1) {
            if (event == Event::key) {
                key = parsed.get<std::string>();
                return key == "context" || key == "benchmarks" || key == "record" ||
                       key == "calibration";
            }
            if (event == Event::array_start) inBenchmarks = key == "benchmarks";
            if (event == Event::array_end) inBenchmarks = false;
            return true;
        }
        if (depth >= keptDepth && (event == Event::object_start || event == Event::array_start))
            return false;  // deeper than anything a run writes
        if (inBenchmarks && depth == 2 &&
            (event == Event::object_end || event == Event::array_end || event == Event::value)) {
            entries.take(parsed);
            return false;  // its times are in the record now
        }
        return true;
    };
    try {
        Dismantled parsed{Json::parse(std::move(first), std::move(last), take, false)};
        const Json& json = parsed.json;
        if (json.is_discarded()) {
            reason = "it is not JSON";
            return false;
        }
        if (!json.is_object()) refuse("it is not a JSON object");
        readContext(json, r);
        if (!member(json, "benchmarks", "the file").is_array())
            refuse("its \"benchmarks\" is not an array");
        entries.fill(r);
        readBounds(json, r);
        readCalibration(json, r);
    } catch (const Refusal& refusal) {
        reason = refusal.reason;
        return false;
    }
    record = std::move(r);
    return true;
}

}  // namespace

bool readRecord(const TextSource& source, RunRecord& record, std::string& reason) {
    SourceBytes bytes(source);
    return parseRecord(SourceIterator(bytes), SourceIterator(), record, reason);
}

bool readRecord(const std::string& text, RunRecord& record, std::string& reason) {
    return parseRecord(text.begin(), text.end(), record, reason);
}

}  // namespace kestrova
