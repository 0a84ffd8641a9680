#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Engine;
class Registry;
}  // namespace core

namespace frontend {

// The menus' one music player is the object named "BackgroundMusic". Once started it is kept
// across scene loads, so a menu scene that brings its own copy would start a second tune over
// the first: the kept player is always the one found, and a scene's copy that arrives while one
// is kept is taken away before it can sound.
core::Object* findBackgroundMusic(core::Engine& engine);

// Starts the menu music at the stored music volume when created, unless it already plays.
class StartMusic : public core::Component {
  public:
    void awake() override;
    static void describe(core::Registry& registry);

    core::ObjectRef music;
    core::PartRef<core::AudioSource> audio;
};

// Pauses the menu music in a scene that plays its own (the game day).
class backstop : public core::Component {
  public:
    void start() override;
    static void describe(core::Registry& registry);

    core::ObjectRef music;
    core::PartRef<core::AudioSource> audio;
};

}  // namespace frontend
