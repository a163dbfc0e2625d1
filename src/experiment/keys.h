// The key file and its generators: every order's keys, made exactly the same from a seed on any
// machine.
#pragma once

#include <cstdint>
#include <ctime>

#include "inputs.h"

namespace kestrova {

// The key file: trunc("File Upper Bound") keys, alive only while a run lasts.
extern double* data;
extern int dataSize;

// Ends the key file's life with the run that made it, however the run ends.
struct KeyFileRelease {
    ~KeyFileRelease() {
        delete[] data;
        data = nullptr;
        dataSize = 0;
    }
};

// Random keys in 0 ... 32767 from a linear congruential generator of our own: the C library's
// rand has a wider range on some platforms, and the key scale assumes exactly this one.
std::uint32_t randomSeed(std::time_t now, int n);
// The seed of a run that was given none, as the control window takes it: the calendar seconds
// now times the key file's length, trunc(upper).
std::uint32_t clockSeed(double upper);
void fillRandom(double* keys, int n, double upper, std::uint32_t seed);
// The generator's state after `draws` draws from `seed`: fillRandom(keys, n, upper,
// randomSeedAfter(seed, d)) continues the draws of fillRandom(..., seed) at draw d.
std::uint32_t randomSeedAfter(std::uint32_t seed, std::uint64_t draws);
void fillOrdered(double* keys, int n);
void fillReverse(double* keys, int n);

// The orders below are exactly these, for n keys (positions k = 0 ... n - 1) and a seed. Orders
// that use no seed ignore it; the same n and seed always give the same keys.

// nearly-sorted: keys[k] = k + 1, then m = ceil(n / 50) exchanges (none for n < 2), each of two
// keys at most 8 positions apart: d = 1 + below(min(8, n - 1)), i = below(n - d), keys[i] and
// keys[i + d] swap places, in that order of draws. below(b) is floor((x >> 32) * b / 2^32) for the
// next output x of SplitMix64 started at the seed. So at most 4 % of the keys stand out of place
// and each exchange adds at most 15 inversions: insertion sort stays linear.
void fillNearlySorted(double* keys, int n, std::uint32_t seed);
// few-unique: keys[k] = 1 + floor(r_k / 4096), where r_k is draw k (0 ... 32767) of the random
// keys' generator from the same seed: eight distinct keys 1 ... 8, each about as frequent.
void fillFewUnique(double* keys, int n, std::uint32_t seed);
// organ-pipe: keys[k] = 1 + min(k, n - 1 - k): 1, 2, ... up to the middle, then down to 1
// (1 2 3 2 1 for n = 5; 1 2 3 3 2 1 for n = 6).
void fillOrganPipe(double* keys, int n);
// sawtooth: eight ascending runs. Run r = 0 ... 7 holds positions floor(r n / 8) up to
// floor((r + 1) n / 8) - 1, and the key at position k of a run that starts at s is k - s + 1. For
// n >= 8 every run has floor(n / 8) or ceil(n / 8) keys; below 8 keys some runs are empty.
void fillSawtooth(double* keys, int n);
// equal: keys[k] = 1.
void fillEqual(double* keys, int n);

// n keys in `order`. upper is the run's "File Upper Bound", the scale of random keys (0 ... upper).
void fillKeys(KeyOrder order, double* keys, int n, double upper, std::uint32_t seed);
// True when a prefix of the order's keys is not that order at the shorter length: a prefix of
// an organ-pipe file only ascends, a prefix of a sawtooth file has fewer runs, a prefix of a
// nearly-sorted file holds keys from beyond it and no set number of exchanges. Such an order is
// made anew at every sampled size, from the same seed. random, few-unique, ordered, reversed
// (descending at every length) and equal hold for every prefix of one key file.
bool orderDependsOnLength(KeyOrder order);
// The keys of one sampled size: the first `size` keys of the key file `file` (made by
// fillKeys at the file's length, size <= that length) when a prefix holds the order, otherwise
// the order made at `size` from the same seed.
void fillSizeKeys(KeyOrder order, double* keys, int size, const double* file, double upper,
                  std::uint32_t seed);
// Replaces the key file with trunc(upper) keys in this order (fillKeys).
void makeKeyFile(KeyOrder order, double upper, std::uint32_t seed);
// A new[] copy of source[0, srcSize); the caller releases it with delete[].
double* copyArray(const double* source, int srcSize);

}  // namespace kestrova
