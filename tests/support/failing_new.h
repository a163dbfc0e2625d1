// Replaces the global operator new and delete of the test program that includes this header (in
// one file): every block and its bytes are counted, and one chosen allocation fails on purpose.
#pragma once

#include <cstdlib>
#include <new>

namespace failingNew {

// The allocation, counted from 0 since `made` was last reset, that throws; -1 for none.
inline long failAt = -1;
// Allocations asked for since `made` was last reset, the failed one included.
inline long made = 0;
inline long long liveBytes = 0;
// The most liveBytes reached since it was last reset.
inline long long peakBytes = 0;

// The header keeps each block's size for operator delete, and keeps new's 16-byte alignment.
constexpr std::size_t header = 16;

inline void* allocate(std::size_t size) {
    if (made++ == failAt) throw std::bad_alloc();
    void* block = std::malloc(size + header);
    if (!block) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    liveBytes += static_cast<long long>(size);
    if (liveBytes > peakBytes) peakBytes = liveBytes;
    return static_cast<char*>(block) + header;
}

inline void release(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - header;
    liveBytes -= static_cast<long long>(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace failingNew

void* operator new(std::size_t size) {
    return failingNew::allocate(size);
}
void* operator new[](std::size_t size) {
    return failingNew::allocate(size);
}
void operator delete(void* p) noexcept {
    failingNew::release(p);
}
void operator delete[](void* p) noexcept {
    failingNew::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    failingNew::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    failingNew::release(p);
}
// std::stable_sort's buffer comes from the nothrow forms; a sanitizer's own would hand back blocks
// without the header.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return failingNew::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    failingNew::release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    failingNew::release(p);
}
