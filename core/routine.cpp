#include "core/routine.h"

#include <cstdint>
#include <new>

#include "core/component.h"
#include "core/engine.h"
#include "core/routine_access.h"

namespace core {

namespace {
// Each frame carries a small header naming the pool it came from.
constexpr std::size_t kHeader = 16;
struct FrameHeader {
    FramePool* pool;
};
}  // namespace

void* allocateRoutineFrame(Component& owner, std::size_t size) {
    FramePool* pool = owner.enginePtr() ? &owner.enginePtr()->framePool() : nullptr;
    void* block = pool ? pool->allocate(size + kHeader) : ::operator new(size + kHeader);
    static_cast<FrameHeader*>(block)->pool = pool;
    return static_cast<char*>(block) + kHeader;
}

void releaseRoutineFrame(void* frame, std::size_t size) {
    void* block = static_cast<char*>(frame) - kHeader;
    FramePool* pool = static_cast<FrameHeader*>(block)->pool;
    if (pool)
        pool->release(block, size + kHeader);
    else
        ::operator delete(block);
}

Routine Routine::promise_type::get_return_object() {
    auto h = Handle::from_promise(*this);
    RoutineAccess::add(*owner, h);
    return Routine(h);
}

void Routine::promise_type::FinalAwaiter::await_suspend(
    co::coroutine_handle<promise_type> h) noexcept {
    h.promise().running = false;
}

Routine::~Routine() {
    // The routine ran synchronously up to here; if it finished or was ended meanwhile, its
    // frame is ours to free. Otherwise the engine's scheduler owns it now.
    if (!h_) return;
    auto& p = h_.promise();
    if (h_.done() || p.cancelled) {
        if (!p.cancelled) RoutineAccess::remove(*p.owner, h_);
        h_.destroy();
    }
}

void Wait::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.running = false;
    if (p.cancelled) return;  // ended while running: whoever resumed it frees it
    float now = owner->engine().time();
    owner->engine().scheduleWait(h, now + seconds);
}

}  // namespace core
