#pragma once

#include "core/object.h"
#include "core/parts.h"
#include "game/game_manager.h"

namespace game {

// Whether this session's day is lost: the day's systems then only hold what they show.
inline bool dayLost(core::Engine& engine) {
    const GameManager* gm = GameManager::instance(engine);
    return gm && gm->state() == State::Gameover;
}

// Whether a gauge set to this level would read as it does now (its clamped value is drawn).
inline bool gaugeReads(const core::Slider& gauge, float level) {
    core::Slider again = gauge;
    again.setValue(level);
    return again.value() == gauge.value();
}

// Whether the object is already shown or hidden as asked (a missing one needs nothing).
inline bool activeAs(const core::ObjectRef& ref, bool on) {
    const core::Object* o = ref.get();
    return !o || o->activeSelf() == on;
}

}  // namespace game
