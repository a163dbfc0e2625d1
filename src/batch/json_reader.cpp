/*
 * Reads a saved run's JSON back into a SortGraph. It checks the record's fields and each benchmark
 * entry's fields, then files each entry's time into a slot by size index and routine index. A slot
 * takes the median aggregate where one exists, and otherwise the lone iteration entry. It then
 * walks the slots in size order, so every routine must have a time at every size, and all routines
 * must agree on the key count.
 */
#include "json_reader.h"

#include <limits.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "report.h"

using Json = nlohmann::ordered_json;
using kestrova::routineCount;
using kestrova::routineNames;

namespace {

// Only integer-typed JSON numbers pass, so 3.0 or "3" fails the check.
bool isCount(const Json& j, const char* key) {
    return j.contains(key) && j[key].is_number_integer();
}

}  // namespace

std::unique_ptr<SortGraph> recordFromJson(const std::string& text, std::string& reason) {
    // Parsed without exceptions: text that is not JSON yields a discarded value instead of a
    // throw.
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
        // Read as long long so that negative or oversized values can be range-checked before
        // narrowing.
        const long long k = e["size_index"], i = e["sort_index"], size = e["size"];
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
        // Grows the outer vector to size_index + 1; skipped indices stay as slots with found
        // false, and these are refused after the loop.
        if (static_cast<std::size_t>(k) >= slots.size())
            slots.resize(static_cast<std::size_t>(k) + 1);
        Slot& slot = slots[k][i];
        const bool median =
            e["run_type"] == "aggregate" && e.value("aggregate_name", "") == "median";
        const bool single = e["run_type"] == "iteration" && e.value("repetitions", 1) == 1;
        // Min and max aggregates are skipped because they carry no recorded time. So are the
        // per-batch iteration entries of a batched run, whose repetitions is above 1.
        if (!median && !single) continue;
        // Two entries of the same kind for one slot repeat each other, and a later entry with a
        // different size contradicts the first. A lone iteration followed by a median is allowed,
        // and the median replaces it.
        if ((slot.found && slot.median == median) || (slot.size >= 0 && slot.size != size)) {
            reason = "benchmark " + std::to_string(number) + " repeats or contradicts another";
            return nullptr;
        }
        if (slot.found && slot.median) continue;  // a median outranks its batches
        slot = {e["real_time"].get<double>(), static_cast<int>(size), true, median};
    }

    // snprintf cuts the title to fit titleSize bytes, including its terminator, before the buffer
    // goes to SortGraph's constructor.
    char* title = new char[SortGraph::titleSize];
    std::snprintf(title, SortGraph::titleSize, "%s", rec["title"].get<std::string>().c_str());
    auto sg = std::make_unique<SortGraph>(title);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        for (int i = 0; i < routineCount; ++i) {
            // Example: entries only at size_index 0 and 2 leave slot 1 unfound, and the refusal
            // names size 1 of routine 0.
            if (!slots[k][i].found) {
                reason = "the routines have times for unequal numbers of sizes (size " +
                         std::to_string(k) + " of " + routineNames[i] + " is missing)";
                return nullptr;
            }
            if (slots[k][i].size != slots[k][0].size) {
                reason = "the routines disagree on size " + std::to_string(k);
                return nullptr;
            }
            // Times are appended size by size, so each routine's k-th time pairs with keySizes[k].
            timesOf(*sg, i).push_back(slots[k][i].time);
        }
        sg->keySizes.push_back(static_cast<std::uint32_t>(slots[k][0].size));
    }
    // The bounds as the run's recording rule left them; they need not be the extremes.
    sg->maxTime = rec["max_time"];
    sg->minTime = rec["min_time"];
    sg->minNonZeroTime = rec["min_non_zero_time"];
    return sg;
}
