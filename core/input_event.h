#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/input.h"
#include "core/math.h"

namespace core {

// Where an object sits in the tree, as child indices from one of the roots: the same object in
// every run that built the same tree, with no name to look up or allocate.
struct ObjectPath {
    static constexpr std::size_t kMaxDepth = 24;
    bool kept = false;  // among the objects kept across loads, else the loaded scene's
    std::uint8_t depth = 0;
    std::array<std::uint16_t, kMaxDepth> index{};
};

// One input a front end, a script or a bot handed the engine between two frames.
struct InputEvent {
    enum class Kind : std::uint8_t { Pointer, Click, Touch, Key };
    Kind kind = Kind::Pointer;
    Key key = Key::None;
    Vec2 point{};       // Pointer: a virtual-screen point
    ObjectPath target;  // Click and Touch
};

// Told what reaches the engine from outside a frame, and when a scene is replaced. Input the
// game queues itself during a frame (a key turned into a click) is not told: it follows from
// what was.
class EngineObserver {
  public:
    virtual ~EngineObserver() = default;
    virtual void inputQueued(const InputEvent& e) = 0;
    // The loaded scene is about to be destroyed for another one.
    virtual void sceneLeaving() {}
    // The old scene is gone and the new one's objects are about to be made and woken.
    virtual void sceneArriving(std::string_view name) { (void)name; }
};

}  // namespace core
