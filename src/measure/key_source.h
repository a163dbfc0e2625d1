// The keys each turn sorts: copies of a prefix of the key file, a size's own keys for the orders
// made per size, fresh keys for every repetition of a careful run, or the user's keys.
#pragma once

#include <cstdint>
#include <vector>

#include "check.h"
#include "inputs.h"
#include "turn.h"

namespace kestrova {

class KeySource {
public:
    // `givenKeys`: the user's keys, or null when the order makes them; `fresh`: every repetition
    // sorts keys of its own where the order is made from the seed (freshKeys). The key file
    // (keys.h) must exist while this source is used.
    KeySource(const RunInputs& inputs, std::uint32_t seed, const std::vector<double>* givenKeys,
              bool fresh, const std::vector<int>& sizes, int reps);

    // Makes the copies of a turn at size index k in `batch`, and the fingerprint of each copy's
    // keys into `prints` unless it is null. Batch b, repetition r of fresh keys sorts key file b *
    // reps + r of the draws that follow the key file's: the same keys for every routine of that
    // batch.
    void fill(Turn& turn, int k, int batch, std::vector<KeyPrint>* prints);
    // The keys copy r of that turn was given, made again: to say where a wrong result went wrong.
    std::vector<double> input(int k, int batch, int r);
    // The keys size index k sorts copies of (not fresh ones): a prefix of the key file, or that
    // size's own keys.
    const double* sizeKeys(int k);

private:
    void fillFresh(double* keys, int size, std::uint64_t file) const;

    const RunInputs& inputs_;
    std::uint32_t seed_;
    const std::vector<double>* givenKeys_;
    bool fresh_;
    const std::vector<int>& sizes_;
    int reps_;
    std::vector<double> ownKeys_;  // sizeKeys' keys of size index ownKeysOf_
    int ownKeysOf_ = -1;
};

// True when careful runs sort fresh keys for every repetition in this order: the orders made
// from the seed. Other orders, and given keys, are copied.
bool freshKeys(KeyOrder order);

}  // namespace kestrova
