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

class GuardedArrays {
public:
    explicit GuardedArrays(int copies) : buffers_(copies) {}
    ~GuardedArrays();
    GuardedArrays(const GuardedArrays&) = delete;
    GuardedArrays& operator=(const GuardedArrays&) = delete;

    // Room for copy r's `size` keys, 64-byte aligned, with fresh guard words around it. Throws
    // std::bad_alloc when the memory cannot be mapped.
    double* take(int r, int size);
    // What a turn did outside copy r's keys.
    GuardDamage check(int r) const;

    // Guard words on either side of the keys; past them, on the end side, the rest of the page.
    static constexpr int guardWords = 8;

private:
    struct Buffer {
        char* mapping = nullptr;  // guard page, data pages, guard page
        std::size_t mapped = 0;
        double* data = nullptr;  // the data pages: guard words, then keys, then guard words
        std::size_t words = 0;   // of the data pages
        int size = 0;            // keys now
    };
    std::vector<Buffer> buffers_;
};

}  // namespace kestrova
