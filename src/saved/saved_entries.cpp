// The benchmark entries of a saved run, taken one at a time and gathered into each routine's
// points, whatever order the file holds them in.
#include <algorithm>
#include <climits>
#include <cmath>

#include "routine_name.h"
#include "saved_run_parts.h"

namespace kestrova::saved {

// An entry with "routine" goes by name; one without goes by "sort_index". On first sight a Series
// is appended, and the maps hold its position, so series_ only grows. A file mixing both forms
// yields separate series, which fill later matches to the routines.
Entries::Series& Entries::seriesOf(const Json& e, const std::string& where) {
    if (e.contains("routine")) {
        const std::string name = text(e, "routine", where);
        const auto [at, added] = byName_.emplace(name, series_.size());
        if (added) series_.push_back({name, -1, ordinal_, 0, {}});
        return series_[at->second];
    }
    // For example, a table of five built-ins allows sort indices 0 to 4.
    const long long last = static_cast<long long>(builtinTable().size()) - 1;
    const int index = static_cast<int>(integer(e, "sort_index", where, 0, last));
    const auto [at, added] = bySortIndex_.emplace(index, series_.size());
    if (added) series_.push_back({"", index, ordinal_, 0, {}});
    return series_[at->second];
}

void Entries::take(const Json& e) {
    // ordinal_ is incremented first, so the first entry is "benchmark 1"; seriesOf records this
    // number as firstEntry.
    const std::string where = "benchmark " + std::to_string(++ordinal_);
    if (!e.is_object()) refuse(where + " is not an object");
    const std::string runType = text(e, "run_type", where);
    // The name must be a string, but it is not kept.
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
    // Checked, then discarded.
    integer(e, "iterations", where, 1, LLONG_MAX);
    // An aggregate passes the common checks and keeps nothing.
    if (runType == "aggregate") {
        text(e, "aggregate_name", where);
        return;  // remade from the batches
    }
    if (runType != "iteration") refuse(where + "'s run_type \"" + runType + "\" is unknown");
    if (real < 0 || cpu < 0) refuse(where + " has a negative time");
    const KernelEvidence kernel = evidence(e, where, scale);
    // With a single repetition, "repetition_index" is never read and the batch is 0.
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
    // A slot that already holds `repetitions` batches is full, so one more entry is refused here.
    // Two entries naming the same batch are caught later, in order().
    if (slot.size != size || slot.repetitions != repetitions ||
        slot.batch.size() == static_cast<std::size_t>(repetitions))
        refuse(where + " repeats or contradicts another");
    slot.batch.push_back(b);
    slot.point.wall.push_back(real);
    slot.point.cpu.push_back(cpu);
    // Kept only where the run read the kernel: a file of an older version costs nothing more.
    if (kernel.known()) slot.point.evidence.push_back(kernel);
    if (count >= 0) {
        // A later batch's count overwrites an earlier one's; counted_ records that any entry had a
        // count.
        slot.point.count = count;
        counted_ = true;
    }
}

// fill calls this only once batch.size() equals `repetitions`, and each index is below that. So
// with no duplicates every position from 0 to n-1 is filled. For example, batches [1,0,2] put the
// second time first.
void Entries::order(Slot& slot, const std::string& at) {
    const std::size_t n = slot.batch.size();
    bool inOrder = true;
    for (std::size_t j = 0; j < n && inOrder; ++j)
        inOrder = slot.batch[j] == static_cast<int>(j);
    if (!inOrder) {
        std::vector<bool> seen(n, false);
        std::vector<double> wall(n), cpu(n);
        const bool evidence = slot.point.evidence.size() == n;
        // Evidence is scattered only when there is one per time; otherwise it is left empty. The
        // in-order path keeps partial evidence, which fill then drops.
        std::vector<KernelEvidence> kernel(evidence ? n : 0);
        for (std::size_t j = 0; j < n; ++j) {
            const auto b = static_cast<std::size_t>(slot.batch[j]);
            if (seen[b]) refuse(at + " has a batch twice");
            seen[b] = true;
            wall[b] = slot.point.wall[j];
            cpu[b] = slot.point.cpu[j];
            if (evidence) kernel[b] = slot.point.evidence[j];
        }
        slot.point.wall = std::move(wall);
        slot.point.cpu = std::move(cpu);
        slot.point.evidence = std::move(kernel);
    }
    // Swapped for an empty vector to release its memory; the batch indices are not needed after
    // ordering.
    slot.batch = std::vector<int>();
}

// Each series must map to exactly one listed routine: by name, or by sortIndex for series without
// one. A routine reached by two series, say one named and one indexed, is refused.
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
                // A linear search; if more than one routine matched, the last would win.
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

    // The largest number of sizes in any series. Every routine must then have a filled slot at
    // each size index below it.
    std::size_t sizeCount = 0;
    for (const Series& s : series_)
        sizeCount = std::max(sizeCount, s.slots.size());
    // An aggregates-only file (--json-aggregates) keeps medians, not the batches a record is
    // made of: redrawn, it would give outputs without a time in them.
    if (sizeCount == 0 && routines > 0)
        refuse(
            "it holds no batch of any routine (no benchmark of run_type \"iteration\"), as "
            "an aggregates-only file does");
    r.sizes.clear();
    // The first slot's repetitions set the batch count. Every later slot must match it: for
    // example, with 5, a slot of 3 is refused.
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
            // Evidence of some batches and not of others is no run's: it is dropped whole.
            if (slot.point.evidence.size() != slot.point.wall.size())
                slot.point.evidence = std::vector<KernelEvidence>();
            // All routines must agree on the size at index k.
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
        // The slots are swapped for an empty vector to release their memory.
        of[i]->slots = std::vector<Slot>();
    }
    // This only sets counts to true, never clears it, so a context's "counts": true stays.
    if (counted_) r.counts = true;
}

}  // namespace kestrova::saved
