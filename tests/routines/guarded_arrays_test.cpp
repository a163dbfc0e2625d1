// A plug-in's copies stay where they are as the sizes change: a pointer it kept from an earlier
// turn still reaches only its own memory, and the guard words follow the keys at every size.
#include <gtest/gtest.h>

#include <stdexcept>

#include "guarded_arrays.h"

namespace {

using namespace kestrova;

constexpr int largest = 100000;

struct Case {
    const char* name;
    int first, then;  // keys of copy 0's earlier take, and of its later one
};
// Sizes that cross page boundaries, both ways, up to the largest.
const Case cases[] = {
    {"within one page", 10, 20},
    {"from one page to many", 100, 5000},
    {"from nothing to the largest", 0, largest},
    {"from the largest down", largest, 7},
    {"the same size again", 4096, 4096},
};

TEST(GuardedArrays, AKeptPointerReachesOnlyItsOwnCopyWhateverTheSizeBecomes) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedArrays arrays(2, largest);
        double* early = arrays.take(0, c.first);
        const AddressRange reserved = arrays.reserved(0);
        ASSERT_TRUE(reserved.holds(early));

        double* later = arrays.take(0, c.then);
        double* other = arrays.take(1, c.then);
        for (int i = 0; i < c.then; ++i)
            other[i] = i;
        EXPECT_EQ(arrays.reserved(0).begin, reserved.begin) << "copy 0 moved";
        EXPECT_EQ(arrays.reserved(0).bytes, reserved.bytes);
        EXPECT_EQ(later, early);
        const int g = GuardedArrays::guardWords;
        EXPECT_TRUE(reserved.holds(later - g) && reserved.holds(later + c.then + g - 1));

        // What a thread left behind would write through the earlier pointer, guard words
        // included: all of it inside copy 0's own address space as it is now, none in copy 1.
        for (int i = -g; i < c.first + g; ++i) {
            ASSERT_TRUE(arrays.reserved(0).holds(early + i)) << i;
            ASSERT_FALSE(arrays.reserved(1).holds(early + i)) << i;
        }
        for (int i = 0; i < c.first; ++i)
            early[i] = 1e300;
        for (int i = 0; i < c.then; ++i)
            ASSERT_EQ(other[i], i) << "copy 1's key " << i;
        const GuardDamage damage = arrays.check(0);
        EXPECT_EQ(damage.keys, c.first > c.then ? c.first - c.then : 0);
        EXPECT_FALSE(damage.before);

        // The guard words follow the keys: directly around them at the new size, fresh again.
        later = arrays.take(0, c.then);
        EXPECT_EQ(arrays.check(0).keys, 0);
        later[c.then] = 0;
        later[-1] = 0;
        EXPECT_EQ(arrays.check(0).keys, 1);
        EXPECT_TRUE(arrays.check(0).before);
        later[-1] = later[-2];
        EXPECT_EQ(arrays.check(0).keys, 1);
        EXPECT_FALSE(arrays.check(0).before);
    }
}

TEST(GuardedArrays, ASizeBeyondTheLargestIsRefusedRatherThanMoved) {
    GuardedArrays arrays(1, 100);
    double* keys = arrays.take(0, 100);
    EXPECT_THROW(arrays.take(0, 101), std::invalid_argument);
    EXPECT_EQ(arrays.take(0, 50), keys);
}

}  // namespace
