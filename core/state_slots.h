#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace core {

// The state a game session keeps in types the engine does not know (the game's session, its
// day, its tuning): one value of each type per engine, made on first use and gone with the
// engine. Two engines never share one, so two sessions can run side by side on threads.
class StateSlots {
  public:
    StateSlots() = default;
    StateSlots(const StateSlots&) = delete;
    StateSlots& operator=(const StateSlots&) = delete;

    template <class S>
    S& get() {
        const std::type_index want(typeid(S));
        for (auto& slot : slots_)
            if (slot.type == want) return *static_cast<S*>(slot.value.get());
        auto made = std::make_unique<S>();
        S& out = *made;
        slots_.push_back({want, Owned(made.release(), [](void* p) { delete static_cast<S*>(p); })});
        return out;
    }

  private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    struct Slot {
        std::type_index type;
        Owned value;
    };
    std::vector<Slot> slots_;
};

}  // namespace core
