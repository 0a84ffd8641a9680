#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>

#include "core/coroutine.h"

namespace core {

class Component;

// Coroutine frames come from the engine's pool, so starting a routine in a steady frame
// does not touch the heap.
void* allocateRoutineFrame(Component& owner, std::size_t size);
void releaseRoutineFrame(void* frame, std::size_t size);

// A timed routine of a component: a member function returning Routine that co_awaits
// wait(seconds). Calling it runs it at once up to its first wait; from then on the engine
// owns it, and hiding or destroying the component's object ends it for good.
class Routine {
  public:
    struct promise_type {
        Component* owner = nullptr;
        bool running = true;     // inside the body (not parked at a wait)
        bool cancelled = false;  // ended while running; destroyed once it parks
        // Where the engine keeps its wait, so ending it costs no search.
        enum class WaitList : unsigned char { None, Waiting, DueNow } waitList = WaitList::None;
        std::uint32_t waitSlot = 0;

        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&...) : owner(&static_cast<Component&>(self)) {
            static_assert(std::is_base_of_v<Component, std::remove_reference_t<Self>>,
                          "a routine is a member function of a component");
        }

        Routine get_return_object();
        co::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(co::coroutine_handle<promise_type> h) noexcept;
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        template <class Self, class... Args>
        static void* operator new(std::size_t size, Self& self, Args&...) {
            return allocateRoutineFrame(static_cast<Component&>(self), size);
        }
        static void operator delete(void* frame, std::size_t size) {
            releaseRoutineFrame(frame, size);
        }
        // The partner of the allocation above (used only if a frame's construction fails).
        template <class Self, class... Args>
        static void operator delete(void* frame, std::size_t size, Self&, Args&...) {
            releaseRoutineFrame(frame, size);
        }
    };

    using Handle = co::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine();

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// The awaitable returned by Component::wait.
struct Wait {
    Component* owner;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace core
