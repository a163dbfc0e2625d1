// The pieces the saved-run reader is made of: reading one field with its checks, the context,
// the calibration turns and the record bounds, and the benchmark entries gathered into points.
// Each refuses what no run writes by throwing a Refusal that names the field.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "record.h"

namespace kestrova::saved {

using Json = nlohmann::json;

// A failed check: the reason names the field.
struct Refusal {
    std::string reason;
};

[[noreturn]] void refuse(const std::string& reason);

// The member `key` of `object`, which `where` names in the refusal when it is missing; then the
// same with its type checked (a finite number; a whole number in [least, most]).
const Json& member(const Json& object, const char* key, const std::string& where);
std::string text(const Json& object, const char* key, const std::string& where);
double number(const Json& object, const char* key, const std::string& where);
long long integer(const Json& object, const char* key, const std::string& where, long long least,
                  long long most);

// The optional fields: absent is fine, present with the wrong type is not.
template <typename Read>
void optional(const Json& object, const char* key, Read read) {
    if (object.contains(key)) read();
}

// Nanoseconds per unit, for each unit Google Benchmark writes.
double unitScale(const std::string& unit, const std::string& where);
// A time in nanoseconds, 0 or between 1e-30 and 1e30: 1e308 seconds is a finite number and an
// infinite time, which every output would write as "inf" or null; a subnormal time is one no axis
// can place.
double nanoseconds(const Json& e, const char* key, const std::string& where, double scale);

// A batch's kernel evidence from the fields beside its times; unknown evidence where it has none.
KernelEvidence evidence(const Json& e, const std::string& where, double scale);

// The file's "context": the machine, the inputs, the method, the routines and the program.
void readContext(const Json& json, RunRecord& r);
// The rounds' calibration turns, where the run had them: one per complete round, positive and
// finite, in the unit the file says.
void readCalibration(const Json& json, RunRecord& r);
// The record bounds the run stored, where it did.
void readBounds(const Json& json, RunRecord& r);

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

}  // namespace kestrova::saved
