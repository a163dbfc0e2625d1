// The check of a sorted result: by a sorted reference (the first wrong position) and by the keys'
// fingerprint (for fresh keys, whose sorted form is not at hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "check.h"
#include "keys.h"

namespace {

using kestrova::firstWrongPosition;
using kestrova::keyPrint;
using kestrova::looksSorted;
using kestrova::sortedReference;

const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(ResultCheck, FindsTheFirstWrongPosition) {
    struct Case {
        const char* name;
        std::vector<double> input, result;
        int wrong;  // -1: right
    };
    const Case cases[] = {
        {"right", {3, 1, 2, 2}, {1, 2, 2, 3}, -1},
        {"empty", {}, {}, -1},
        {"one key", {7}, {7}, -1},
        {"one key changed", {7}, {8}, 0},
        {"two neighbours swapped", {4, 1, 3, 2}, {1, 3, 2, 4}, 1},
        {"a key lost to its neighbour's copy", {2, 1, 2, 3}, {1, 2, 3, 3}, 2},
        {"a key duplicated over another", {3, 2, 1}, {1, 1, 3}, 1},
        {"the last key left out of the sort", {4, 3, 2, 1}, {2, 3, 4, 1}, 0},
        {"ascending, the last key one too large", {1, 2, 3, 4}, {1, 2, 3, 5}, 3},
        {"equal keys, one changed", {5, 5, 5, 5}, {5, 5, 5, 5.000000000000001}, 3},
        {"-0.0 and 0.0 in either order", {0.0, -0.0, -1}, {-1, 0.0, -0.0}, -1},
        {"-0.0 given, 0.0 returned", {1, -0.0}, {0.0, 1}, -1},
        {"a NaN in the result", {2, 1}, {1, nan}, 1},
        {"descending", {1, 2, 3}, {3, 2, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.input.size(), c.result.size());
        const int n = static_cast<int>(c.input.size());
        const std::vector<double> reference = sortedReference(c.input.data(), n);
        EXPECT_EQ(firstWrongPosition(reference.data(), c.result.data(), n), c.wrong);
        EXPECT_EQ(looksSorted(c.result.data(), n, keyPrint(c.input.data(), n)), c.wrong < 0);
    }
}

// The fingerprint stands in for the reference on fresh keys: it must not depend on the keys'
// order, and must change whatever single key changes.
TEST(ResultCheck, FingerprintIgnoresOrderAndSeesEveryChangedKey) {
    const int n = 1000;
    std::vector<double> keys(n);
    kestrova::fillRandom(keys.data(), n, 1000, 99);  // many equal keys among 1000 of 32768
    const kestrova::KeyPrint print = keyPrint(keys.data(), n);

    std::vector<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(looksSorted(sorted.data(), n, print));
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(keyPrint(sorted.data(), n), print);
    EXPECT_FALSE(looksSorted(sorted.data(), n, print));  // the same keys, not ascending

    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        std::vector<double> changed = sorted;
        // The neighbour's copy keeps the result ascending: only the keys tell.
        changed[i] = i + 1 < n ? changed[i + 1] : std::nextafter(changed[i], 1e9);
        if (changed[i] == sorted[i]) continue;  // the neighbour was an equal key: nothing changed
        EXPECT_FALSE(looksSorted(changed.data(), n, print));
    }
    // A key missing and one added: the count differs even if the sum did not.
    EXPECT_FALSE(looksSorted(sorted.data(), n - 1, print));
}

}  // namespace
