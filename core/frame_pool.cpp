#include "core/frame_pool.h"

#include <new>

namespace core {

FramePool::~FramePool() {
    for (auto*& head : free_)
        while (head) {
            FreeBlock* next = head->next;
            ::operator delete(static_cast<void*>(head));
            head = next;
        }
}

void* FramePool::allocate(std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls == 0) cls = 1;
    if (cls > kClasses) {
        ++heapAllocations_;
        return ::operator new(size);
    }
    if (FreeBlock* b = free_[cls - 1]) {
        free_[cls - 1] = b->next;
        return b;
    }
    ++heapAllocations_;
    return ::operator new(cls* kGranule);
}

void FramePool::release(void* block, std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls == 0) cls = 1;
    if (cls > kClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_[cls - 1];
    free_[cls - 1] = b;
}

}  // namespace core
