// The key file and its generators.
#pragma once

#include <cstdint>
#include <ctime>

#include "inputs.h"

namespace kestrova {

// The key file: trunc("File Upper Bound") keys, alive only while a run lasts.
extern double* data;
extern int dataSize;

// Random keys in 0 ... 32767 from a linear congruential generator of our own: the C library's
// rand has a wider range on some platforms, and the key scale assumes exactly this one.
std::uint32_t randomSeed(std::time_t now, int n);
void fillRandom(double* keys, int n, double upper, std::uint32_t seed);
// The generator's state after `draws` draws from `seed`: fillRandom(keys, n, upper,
// randomSeedAfter(seed, d)) continues the draws of fillRandom(..., seed) at draw d.
std::uint32_t randomSeedAfter(std::uint32_t seed, std::uint64_t draws);
void fillOrdered(double* keys, int n);
void fillReverse(double* keys, int n);
// Replaces the key file with trunc(upper) keys in this order.
void makeKeyFile(KeyOrder order, double upper, std::uint32_t seed);
// A new[] copy of source[0, srcSize); the caller releases it with delete[].
double* copyArray(const double* source, int srcSize);

}  // namespace kestrova
