// Copies between guard words and guard pages, reused by one routine for its whole run.
#include "guarded_arrays.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kestrova {

namespace {

// A signalling NaN with a payload of its own: no sort writes it, since it moves keys it was given
// and every key is a finite number.
constexpr std::uint64_t guardBits = 0x7FF4DEADBEEF5EEDu;

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

bool isGuard(const double& word) {
    std::uint64_t bits;
    std::memcpy(&bits, &word, sizeof bits);
    return bits == guardBits;
}

void setGuard(double& word) {
    std::memcpy(&word, &guardBits, sizeof guardBits);
}

}  // namespace

GuardedArrays::~GuardedArrays() {
    for (Buffer& b : buffers_) {
        if (b.mapping != nullptr) munmap(b.mapping, b.mapped);
    }
}

// Address space alone: nothing in it can be read or written yet, and it costs no memory until
// take makes pages of it writable.
void GuardedArrays::reserve(Buffer& b) const {
    const std::size_t page = pageSize();
    const std::size_t words =
        static_cast<std::size_t>(largest_ > 0 ? largest_ : 0) + 2 * guardWords;
    const std::size_t dataBytes = (words * sizeof(double) + page - 1) / page * page;
    const std::size_t mapped = dataBytes + 2 * page;
    void* memory = mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    b.mapping = static_cast<char*>(memory);
    b.mapped = mapped;
    b.data = reinterpret_cast<double*>(b.mapping + page);
    b.words = 0;
}

double* GuardedArrays::take(int r, int size) {
    // Memory that moved would leave the old address to whatever the kernel maps there next,
    // where a thread the routine left running could still write.
    if (size > largest_) throw std::invalid_argument("a copy larger than the run's largest size");
    Buffer& b = buffers_[r];
    if (b.mapping == nullptr) reserve(b);
    const std::size_t page = pageSize();
    const std::size_t needed = static_cast<std::size_t>(size > 0 ? size : 0) + 2 * guardWords;
    if (b.words < needed) {
        // Only grows: a smaller size later leaves these pages writable and full of guard words,
        // so a late write there is found, not a fault in whichever routine runs then.
        const std::size_t dataBytes = (needed * sizeof(double) + page - 1) / page * page;
        char* from = reinterpret_cast<char*>(b.data + b.words);
        const std::size_t grown = dataBytes - b.words * sizeof(double);
        if (mprotect(from, grown, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
        b.words = dataBytes / sizeof(double);
    }
    b.size = size > 0 ? size : 0;
    for (int i = 0; i < guardWords; ++i)
        setGuard(b.data[i]);
    for (std::size_t i = guardWords + b.size; i < b.words; ++i)
        setGuard(b.data[i]);
    return b.data + guardWords;
}

AddressRange GuardedArrays::reserved(int r) const {
    const Buffer& b = buffers_[r];
    return {b.mapping, b.mapped};
}

GuardDamage GuardedArrays::check(int r) const {
    const Buffer& b = buffers_[r];
    GuardDamage damage;
    if (b.data == nullptr) return damage;
    // The farthest word written on either side.
    for (int i = 0; i < guardWords; ++i) {
        if (!isGuard(b.data[i])) {
            damage.keys = guardWords - i;
            damage.before = true;
            return damage;
        }
    }
    for (std::size_t i = b.words; i-- > guardWords + static_cast<std::size_t>(b.size);) {
        if (!isGuard(b.data[i])) {
            damage.keys = static_cast<int>(i - guardWords - b.size) + 1;
            return damage;
        }
    }
    return damage;
}

}  // namespace kestrova
