// The copies each turn sorts, and the same keys made again when a result must be explained.
#include "key_source.h"

#include <algorithm>

#include "keys.h"

namespace kestrova {

// KeySource fills each turn's copies with either fresh keys per repetition, made from the seed, or
// copies of one shared source: the key file's prefix, or a size's own keys. fill also fingerprints
// each copy, and input remakes one copy's keys by the same rules so a wrong result can be located.
// freshKeys lists the orders that are made from the seed.
bool freshKeys(KeyOrder order) {
    return order == KeyOrder::random || order == KeyOrder::fewUnique ||
           order == KeyOrder::nearlySorted;
}

// fresh_ holds only when asked for, with no given keys, and for an order freshKeys accepts.
KeySource::KeySource(const RunInputs& inputs, std::uint32_t seed,
                     const std::vector<double>* givenKeys, bool fresh,
                     const std::vector<int>& sizes, int reps)
    : inputs_(inputs),
      seed_(seed),
      givenKeys_(givenKeys),
      fresh_(fresh && givenKeys == nullptr && freshKeys(inputs.order)),
      sizes_(sizes),
      reps_(reps) {}

void KeySource::fillFresh(double* keys, int size, std::uint64_t file) const {
    // Each file's seed is offset by file times the key file's length: with 1000 keys, file 2
    // passes an offset of 2000.
    const std::uint32_t seed = randomSeedAfter(seed_, file * static_cast<std::uint64_t>(dataSize));
    switch (inputs_.order) {
        case KeyOrder::fewUnique:
            fillFewUnique(keys, size, seed);
            break;
        case KeyOrder::nearlySorted:
            fillNearlySorted(keys, size, seed);
            break;
        default:
            fillRandom(keys, size, inputs_.upper, seed);
            break;
    }
}

const double* KeySource::sizeKeys(int k) {
    // Given keys, and orders not made per length, share the key file itself; copies take its first
    // size keys.
    if (givenKeys_ != nullptr || !orderDependsOnLength(inputs_.order)) return data;
    // Only the last size index is cached, so alternating between sizes remakes the keys each time.
    if (ownKeysOf_ != k) {
        const int size = sizes_[k];
        ownKeys_.resize(static_cast<std::size_t>(size));
        fillSizeKeys(inputs_.order, ownKeys_.data(), size, data, inputs_.upper, seed_);
        ownKeysOf_ = k;
    }
    return ownKeys_.data();
}

void KeySource::fill(Turn& turn, int k, int batch, std::vector<KeyPrint>* prints) {
    const int size = sizes_[k];
    if (prints != nullptr) prints->assign(static_cast<std::size_t>(reps_), KeyPrint{});
    const double* source = fresh_ ? nullptr : sizeKeys(k);
    // Every copy holds the same keys, so one fingerprint serves all of them.
    const KeyPrint shared = fresh_ || prints == nullptr ? KeyPrint{} : keyPrint(source, size);
    for (int r = 0; r < reps_; ++r) {
        double* keys = turn.allocate(r, size);
        if (fresh_) {
            // batch 2, reps 5, r 1 gives file 11; input uses the same number, so its remade keys
            // match.
            fillFresh(keys, size, static_cast<std::uint64_t>(batch) * reps_ + r);
            if (prints != nullptr) (*prints)[r] = keyPrint(keys, size);
        } else {
            if (size > 0) std::copy(source, source + size, keys);
            if (prints != nullptr) (*prints)[r] = shared;
        }
    }
}

std::vector<double> KeySource::input(int k, int batch, int r) {
    const int size = sizes_[k];
    std::vector<double> keys(static_cast<std::size_t>(size));
    if (fresh_) {
        fillFresh(keys.data(), size, static_cast<std::uint64_t>(batch) * reps_ + r);
    } else {
        const double* source = sizeKeys(k);
        keys.assign(source, source + size);
    }
    return keys;
}

}  // namespace kestrova
