// The key orders: each holds its defining property at every sampled size and repeats by seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "inputs.h"
#include "keys.h"

namespace {

using kestrova::KeyOrder;

// Pairs i < j with keys[i] > keys[j], by merge sort.
std::int64_t inversions(std::vector<double> keys) {
    // Bottom-up merge sort over a copy of the keys, with runs of width 1, 2, 4 and so on. Whenever
    // a key from the right run is strictly smaller than the current left key, it is less than all
    // mid - i keys still waiting on the left, so each of those counts as one inversion. For
    // example, [2, 1] gives 1. Equal keys never count.
    std::vector<double> buffer(keys.size());
    std::int64_t count = 0;
    for (std::size_t width = 1; width < keys.size(); width *= 2) {
        for (std::size_t lo = 0; lo < keys.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, keys.size());
            const std::size_t hi = std::min(lo + 2 * width, keys.size());
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                if (keys[j] < keys[i]) {
                    count += static_cast<std::int64_t>(mid - i);
                    buffer[k++] = keys[j++];
                } else {
                    buffer[k++] = keys[i++];
                }
            }
            // The tails must be copied even for a block with no right run (lo + width >= size), or
            // the swap below would bring back stale keys.
            while (i < mid)
                buffer[k++] = keys[i++];
            while (j < hi)
                buffer[k++] = keys[j++];
        }
        keys.swap(buffer);
    }
    return count;
}

// Lengths of the maximal ascending (non-descending) runs.
std::vector<int> ascendingRuns(const std::vector<double>& keys) {
    // A key smaller than the one before it starts a new run, while equal keys extend the current
    // one. For example, [1, 2, 1, 1] gives {2, 2}. An empty vector gives no runs.
    std::vector<int> runs;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k == 0 || keys[k] < keys[k - 1]) runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

// Empty when `keys` (one sampled size) have `order`'s defining property; otherwise what fails.
std::string orderProblem(KeyOrder order, const std::vector<double>& keys, double upper) {
    const int n = static_cast<int>(keys.size());
    std::vector<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    switch (order) {
        case KeyOrder::random:
            for (double k : keys)
                if (k < 0 || k > upper) return "a key outside 0 ... upper";
            return "";
        case KeyOrder::ordered:
            return std::is_sorted(keys.begin(), keys.end()) ? "" : "not ascending";
        case KeyOrder::reversed:
            return std::is_sorted(keys.rbegin(), keys.rend()) ? "" : "not descending";
        case KeyOrder::nearlySorted: {
            // The keys 1 ... n, a few out of place, each close to it.
            for (int k = 0; k < n; ++k)
                if (sorted[k] != k + 1.0) return "not the keys 1 ... n";
            // Exchanges is n / 50 rounded up: 100 keys give 2, 51 give 2, 1 gives 1, 0 gives 0.
            const int exchanges = (n + 49) / 50;
            int outOfPlace = 0;
            for (int k = 0; k < n; ++k)
                outOfPlace += keys[k] != k + 1.0;
            // With 0 or 1 keys there is nothing to exchange, so an untouched file is accepted.
            if (n >= 2 && outOfPlace == 0) return "nothing exchanged";
            if (outOfPlace > 2 * exchanges) return "too many keys out of place";
            // Swapping two keys d places apart adds 2d - 1 inversions, so d <= 8 allows at most 15
            // for each exchange.
            if (inversions(keys) > 15 * static_cast<std::int64_t>(exchanges))
                return "too many inversions for exchanges of neighbours within 8";
            return "";
        }
        case KeyOrder::fewUnique: {
            const std::set<double> distinct(keys.begin(), keys.end());
            for (double k : distinct)
                if (k != 1 && k != 2 && k != 3 && k != 4 && k != 5 && k != 6 && k != 7 && k != 8)
                    return "a key other than 1 ... 8";
            // Smaller sizes may miss some of the 8 values by chance, so only their range is
            // checked.
            if (n >= 1000 && distinct.size() != 8) return "fewer than 8 distinct keys";
            return "";
        }
        case KeyOrder::organPipe: {
            // For n = 5, middle is 3: keys 0 to 2 must be 1, 2, 3, and keys 2 to 4 must be 3, 2,
            // 1. Both halves share the peak.
            const int middle = (n + 1) / 2;  // keys[0, middle) ascend, keys[middle - 1, n) descend
            if (!std::is_sorted(keys.begin(), keys.begin() + middle))
                return "first half not ascending";
            // The reversed range runs from the last key back to index middle - 1. The n > 0 guard
            // keeps middle - 1 from being -1.
            if (n > 0 && !std::is_sorted(keys.rbegin(), keys.rend() - (middle - 1)))
                return "second half not descending";
            if (n > 0 && (keys.front() != 1 || keys.back() != 1)) return "ends are not 1";
            if (n > 0 && sorted.back() != middle) return "peak is not (n + 1) / 2";
            return "";
        }
        case KeyOrder::sawtooth: {
            if (n < 16) return "";  // fewer than 2 keys a run: runs do not show
            const std::vector<int> runs = ascendingRuns(keys);
            if (runs.size() != 8) return "not 8 ascending runs";
            for (int length : runs)
                if (length != n / 8 && length != (n + 7) / 8) return "runs of unequal lengths";
            // At is the starting index of run r, found by summing the lengths of the runs before
            // it.
            for (int r = 0, at = 0; r < 8; at += runs[r++])
                if (keys[at] != 1) return "a run that does not start at 1";
            return "";
        }
        case KeyOrder::equal:
            return n == 0 || sorted.front() == sorted.back() ? "" : "keys differ";
    }
    // Reached only for a value outside the enumerators handled by the switch.
    return "unknown order";
}

// Sizes as a run samples them: prefixes of one key file, or made per size.
TEST(KeyOrders, HoldAtEverySampledSize) {
    const double upper = 10000;
    const int sizes[] = {0, 1, 2, 3, 7, 8, 16, 17, 49, 50, 51, 100, 1000, 2345, 9999, 10000};
    for (KeyOrder order : kestrova::allKeyOrders) {
        for (std::uint32_t seed : {1u, 42u, 4000000000u}) {
            // The file holds upper keys, so the largest sampled size, 10000, takes all of it. The
            // third seed is above 2^31.
            std::vector<double> file(static_cast<int>(upper));
            kestrova::fillKeys(order, file.data(), static_cast<int>(file.size()), upper, seed);
            for (int size : sizes) {
                SCOPED_TRACE(std::string(kestrova::keyOrderName(order)) + " seed " +
                             std::to_string(seed) + " size " + std::to_string(size));
                std::vector<double> keys(size);
                // Each size gets its keys from fillSizeKeys, which is given the whole file and the
                // seed.
                kestrova::fillSizeKeys(order, keys.data(), size, file.data(), upper, seed);
                EXPECT_EQ(orderProblem(order, keys, upper), "");
            }
        }
    }
}

// The reason for making some orders per size: their prefixes lose the shape. (A prefix of a
// nearly-sorted file still looks nearly sorted, but its number of exchanges is left to chance
// and it may hold keys from beyond it: it is made per size to be exactly what the order says.)
TEST(KeyOrders, PrefixesOfLengthDependentOrdersLoseTheirShape) {
    const int file = 1000, size = 500;
    for (KeyOrder order : kestrova::allKeyOrders) {
        if (order == KeyOrder::nearlySorted) continue;
        SCOPED_TRACE(kestrova::keyOrderName(order));
        std::vector<double> keys(file);
        kestrova::fillKeys(order, keys.data(), file, file, 7);
        // Half of a 1000-key file made for 1000 keys should break the property exactly when
        // orderDependsOnLength says the order depends on its length.
        keys.resize(size);
        EXPECT_EQ(orderProblem(order, keys, file).empty(), !kestrova::orderDependsOnLength(order));
    }
}

// Equal seeds must always reproduce a file. A different seed must change it only for orders that
// orderUsesSeed reports as seeded.
TEST(KeyOrders, RepeatBySeed) {
    const int n = 1000;
    for (KeyOrder order : kestrova::allKeyOrders) {
        SCOPED_TRACE(kestrova::keyOrderName(order));
        std::vector<double> first(n), again(n), other(n);
        kestrova::fillKeys(order, first.data(), n, n, 519442432);
        kestrova::fillKeys(order, again.data(), n, n, 519442432);
        kestrova::fillKeys(order, other.data(), n, n, 519442433);
        EXPECT_EQ(first, again);
        EXPECT_EQ(first != other, kestrova::orderUsesSeed(order));
    }
}

// A careful run's fresh keys continue the generator's draws, as for random keys.
TEST(KeyOrders, FewUniqueContinuesTheDrawsLikeRandomKeys) {
    std::vector<double> run(5000), later(1000);
    kestrova::fillFewUnique(run.data(), 5000, 12345);
    for (std::uint64_t skip : {0, 1, 999, 4000}) {
        SCOPED_TRACE(skip);
        kestrova::fillFewUnique(later.data(), 1000, kestrova::randomSeedAfter(12345, skip));
        // The file drawn from randomSeedAfter(12345, skip) must match the first file starting at
        // index skip. A skip of 0 must therefore reproduce the seed's own draws.
        EXPECT_TRUE(std::equal(later.begin(), later.end(), run.begin() + skip));
    }
}

TEST(KeyOrders, NamesReadBackAndLabelsDiffer) {
    std::set<std::string> titles, lines;
    for (KeyOrder order : kestrova::allKeyOrders) {
        SCOPED_TRACE(kestrova::keyOrderName(order));
        // Read starts out holding a different order, so a match cannot come from its initial
        // value.
        KeyOrder read = order == KeyOrder::random ? KeyOrder::equal : KeyOrder::random;
        EXPECT_TRUE(kestrova::keyOrderFromName(kestrova::keyOrderName(order), read));
        EXPECT_EQ(read, order);
        kestrova::RunInputs in;
        in.lower = 10;
        in.upper = 2000000000;
        in.order = order;
        const kestrova::RunLabels labels = kestrova::runLabels(in);
        EXPECT_NE(labels.title.find("in Range 10 to 2000000000"), std::string::npos);
        EXPECT_NE(labels.browserLine.find(": 10 to 2000000000"), std::string::npos);
        titles.insert(labels.title);
        lines.insert(labels.browserLine);
    }
    // Every order must have its own title and its own browser line.
    EXPECT_EQ(titles.size(), std::size(kestrova::allKeyOrders));
    EXPECT_EQ(lines.size(), std::size(kestrova::allKeyOrders));
    // Names are matched exactly, so the empty name, other capitals, underscores, spaces and a
    // trailing space are all refused.
    for (const char* name : {"", "Random", "nearly_sorted", "organ pipe", "equal "}) {
        SCOPED_TRACE(name);
        KeyOrder read = KeyOrder::sawtooth;
        EXPECT_FALSE(kestrova::keyOrderFromName(name, read));
        // A refused name leaves read unchanged.
        EXPECT_EQ(read, KeyOrder::sawtooth);
    }
}

}  // namespace
