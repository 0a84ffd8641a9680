#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ref.h"
#include "core/routine.h"

namespace core {

class Object;
class Engine;
struct TypeInfo;
struct LoopTrack;

// Game code derives from Component and overrides the calls it needs. The engine calls them
// in scene order: awake when the object is first shown, onEnable/onDisable on every show and
// hide, start before the first update, update every frame while shown.
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onTouch() {}
    virtual void onDestroy() {}
    // The window's size changed (the screen-fitting components listen).
    virtual void onScreenResized() {}
    // For a front end that lets the game sleep while nothing changes. still(): with no input
    // (no key, no press) and every other update still, this component's update changes
    // nothing seen or heard (it answers input, or follows what only input changes). loop(): its
    // update only moves one look of one object along a loop it can list (false when it does
    // not, or not now); the front end plays the loop itself.
    virtual bool still() const { return false; }
    virtual bool loop(LoopTrack&) const { return false; }

    Object& object() const { return *object_; }
    Engine& engine() const { return *engine_; }
    Engine* enginePtr() const { return engine_; }
    Lifetime& lifetime() { return lifetime_; }
    const TypeInfo* type() const { return type_; }
    bool shown() const;  // its object is active in the hierarchy

    Wait wait(float seconds) { return Wait{this, seconds}; }
    // Reads like the engine call it stands for; the routine is already running.
    void startRoutine(Routine&&) {}
    void stopAllRoutines();
    int runningRoutines() const { return static_cast<int>(routines_.size()); }

  private:
    friend class Engine;
    friend class Object;
    friend class Routine;
    friend struct Wait;
    friend struct RoutineAccess;
    template <class C, class... A>
    friend std::unique_ptr<C> makeComponent(A&&... args);

    Object* object_ = nullptr;
    Engine* engine_ = nullptr;
    const TypeInfo* type_ = nullptr;
    Lifetime lifetime_;
    bool awoken_ = false;
    bool enabled_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool updates_ = true;  // false: its type leaves update() alone, so the frame skips it
    std::vector<Routine::Handle> routines_;
};

// True when C, or a class between it and Component, declares its own update(). A type whose
// update cannot be named from here counts as updating: calling an empty update is only slow.
template <class C>
constexpr bool overridesUpdate() {
    if constexpr (requires { &C::update; })
        return !std::is_same_v<decltype(&C::update), void (Component::*)()>;
    else
        return true;
}

// Makes a component that knows whether the frame needs to call its update.
template <class C, class... A>
std::unique_ptr<C> makeComponent(A&&... args) {
    auto c = std::make_unique<C>(std::forward<A>(args)...);
    c->updates_ = overridesUpdate<C>();
    return c;
}

}  // namespace core
