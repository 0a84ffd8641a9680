#pragma once

#include <string>
#include <vector>

#include "core/ref.h"
#include "core/routine.h"

namespace core {

class Object;
class Engine;
struct TypeInfo;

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

    Object* object_ = nullptr;
    Engine* engine_ = nullptr;
    const TypeInfo* type_ = nullptr;
    Lifetime lifetime_;
    bool awoken_ = false;
    bool enabled_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    std::vector<Routine::Handle> routines_;
};

}  // namespace core
