// Arrays for code the program did not write: each copy a plug-in sorts lies in memory of its own,
// between guard words that must be intact after its turn and pages that may not be touched at
// all. A write just past the keys is found after the turn; one further away ends the process at
// once, inside the routine that made it. The arrays are that routine's alone for the whole run,
// so a write it makes late (from a thread still running) never lands in another routine's keys.
#pragma once

#include <cstddef>
#include <vector>

namespace kestrova {

// Where a turn wrote outside copy r's keys: `keys` away from them (1: the first word past the
// end, or the last before the start), before or after them; keys == 0 when nothing did.
struct GuardDamage {
    int keys = 0;
    bool before = false;
};

// Bytes [begin, begin + bytes) of the address space, guard pages included.
struct AddressRange {
    const char* begin = nullptr;
    std::size_t bytes = 0;
    bool holds(const void* p) const {
        const char* c = static_cast<const char*>(p);
        return begin != nullptr && c >= begin && c < begin + bytes;
    }
};

class GuardedArrays {
public:
    // `copies` copies, none ever of more than `largest` keys: each copy's address space is set
    // aside once for the largest, so that it never moves as the sizes change.
    GuardedArrays(int copies, int largest) : buffers_(copies), largest_(largest) {}
    ~GuardedArrays();
    GuardedArrays(const GuardedArrays&) = delete;
    GuardedArrays& operator=(const GuardedArrays&) = delete;

    // Room for copy r's `size` keys (at most `largest`), 64-byte aligned, with fresh guard words
    // around it, always at the same address. Throws std::bad_alloc when the memory cannot be
    // mapped, std::invalid_argument for a size beyond `largest`.
    double* take(int r, int size);
    // What a turn did outside copy r's keys.
    GuardDamage check(int r) const;
    // All the address space copy r will ever have (empty before its first take): whatever a
    // pointer into its keys reaches later, inside it or at its guard pages, stays the routine's.
    AddressRange reserved(int r) const;

    // Guard words on either side of the keys; past them, on the end side, the rest of the page.
    static constexpr int guardWords = 8;

private:
    struct Buffer {
        // Guard page, data pages for the largest size, guard page; unmapped only when the run
        // ends. Data pages beyond `words` stay inaccessible until a size needs them.
        char* mapping = nullptr;
        std::size_t mapped = 0;
        double* data = nullptr;  // the data pages: guard words, then keys, then guard words
        std::size_t words = 0;   // of the data pages made readable and writable so far
        int size = 0;            // keys now
    };
    void reserve(Buffer& b) const;

    std::vector<Buffer> buffers_;
    int largest_;
};

}  // namespace kestrova
