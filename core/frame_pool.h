#pragma once

#include <array>
#include <cstddef>

namespace core {

// Recycles coroutine frames by size class, so routines started in steady frames reuse memory
// instead of asking the heap. Blocks larger than the biggest class go to the heap.
class FramePool {
  public:
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool();

    void* allocate(std::size_t size);
    void release(void* block, std::size_t size);
    std::size_t heapAllocations() const { return heapAllocations_; }

  private:
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kClasses = 32;  // up to 2 KiB
    struct FreeBlock {
        FreeBlock* next;
    };
    std::array<FreeBlock*, kClasses> free_{};
    std::size_t heapAllocations_ = 0;
};

}  // namespace core
