#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace core {

namespace detail {
// One constant per type: its address names the type. Comparing two addresses is one
// instruction, where comparing type_info may compare mangled names character by character.
template <class S>
inline constexpr char kStateTag = 0;
}  // namespace detail

// The state a game session keeps in types the engine does not know (the game's session, its
// day, its tuning): one value of each type per engine, made on first use and gone with the
// engine. Two engines never share one, so two sessions can run side by side on threads.
class StateSlots {
  public:
    StateSlots() = default;
    StateSlots(const StateSlots&) = delete;
    StateSlots& operator=(const StateSlots&) = delete;

    // The game reads its state this way hundreds of times a frame, so a read of a value
    // already made is a hash of its tag and one compare, inline; all else is out of line.
    template <class S>
    S& get() {
        const void* const want = &detail::kStateTag<S>;
        const Entry& e = table_[home(want)];
        if (e.type == want) return *static_cast<S*>(e.value);
        return *static_cast<S*>(findOrMake(want, &make<S>));
    }

  private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    using Maker = Owned (*)();
    struct Entry {
        const void* type = nullptr;
        void* value = nullptr;
    };
    // A session holds a handful of types; the table stays at most half full, and the rare
    // session with more spills into a list searched only once the table has no home for it.
    static constexpr std::size_t kTableSize = 32;
    static constexpr std::size_t kTableLoad = kTableSize / 2;

    template <class S>
    static Owned make() {
        return Owned(new S(), [](void* p) { delete static_cast<S*>(p); });
    }
    static std::size_t home(const void* type) {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 59);  // 32 homes
    }
    void* findOrMake(const void* type, Maker maker);

    // Owned in the order made, so they go in that order too, as they always have.
    std::vector<Owned> owned_;
    std::array<Entry, kTableSize> table_{};
    std::size_t used_ = 0;
    std::vector<Entry> spilled_;
};

}  // namespace core
