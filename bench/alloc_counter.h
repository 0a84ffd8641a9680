#pragma once

// Counts heap allocations of the whole program, so a benchmark can report how many a steady
// frame makes; `game` counts only those made while the thread that makes them has gameWork set
// (the window benchmark sets it around the game's own work, so the graphics driver's and the
// sound thread's allocations are not the game's). Include from exactly one source file of a
// benchmark program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_alloc {
inline std::atomic<long> count{0};
inline std::atomic<long> game{0};
inline thread_local bool gameWork = false;
inline void counted() {
    count.fetch_add(1, std::memory_order_relaxed);
    if (gameWork) game.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace bench_alloc

void* operator new(std::size_t n) {
    bench_alloc::counted();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    bench_alloc::counted();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
