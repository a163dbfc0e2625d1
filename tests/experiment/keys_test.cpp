// The key file's generators: the seeded random keys, their scale, later files of the same draws,
// and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "keys.h"

namespace {

using namespace kestrova;

TEST(Generators, LaterKeyFilesContinueTheDrawsOfTheFirst) {
    const double upper = 1000;
    std::vector<double> run(5000), later(1000);
    kestrova::fillRandom(run.data(), 5000, upper, 12345);
    for (std::uint64_t skip : {0, 1, 999, 4000}) {
        SCOPED_TRACE(skip);
        kestrova::fillRandom(later.data(), 1000, upper, kestrova::randomSeedAfter(12345, skip));
        EXPECT_TRUE(std::equal(later.begin(), later.end(), run.begin() + skip));
    }
}

TEST(Generators, RandomKeysComeFromTheSeededGeneratorScaledToTheUpperBound) {
    // The portable rand of the C standard's example draws these from seed 1.
    const double draws[] = {16838, 5758, 10113, 17515, 31051};
    const double upper = 20.2;
    double keys[5];
    fillRandom(keys, 5, upper, 1);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(keys[k], draws[k] * 3.051850947599719e-05 * upper) << k;

    std::vector<double> first(100000), second(100000), other(100000);
    fillRandom(first.data(), 100000, upper, 519442432);
    fillRandom(second.data(), 100000, upper, 519442432);
    fillRandom(other.data(), 100000, upper, 519442433);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // 2^15 equally spaced values from 0 to the raw upper bound, both ends included.
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0.0);
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), upper);

    EXPECT_EQ(randomSeed(1700000000, 10000), 519442432u);
    EXPECT_EQ(randomSeed(1234567890, 20), 3216521320u);
}

TEST(Generators, CopyArrayCopiesThePrefix) {
    const double source[] = {3, 1, 2};
    double* copy = copyArray(source, 2);
    EXPECT_EQ(copy[0], 3);
    EXPECT_EQ(copy[1], 1);
    delete[] copy;
    delete[] copyArray(source, 0);
}

}  // namespace
