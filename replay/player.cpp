#include "replay/player.h"

#include "core/engine.h"
#include "core/scene_loader.h"
#include "replay/day_state.h"

namespace replay {

std::string Player::start(core::Engine& engine, const core::Registry& registry,
                          core::Prefs& prefs) {
    applyStored(prefs, replay_.stored);
    if (std::string why = applyClassFields(registry, engine, replay_.fields); !why.empty())
        return why;
    engine.resumeClock(replay_.clock, replay_.frame);
    engine.random().restore(replay_.random);
    engine.setLastPointer(replay_.pointer);
    try {
        engine.loadSceneNow(replay_.scene);
    } catch (const core::SceneError& e) {
        std::string why = "the scene " + replay_.scene + " does not load:";
        for (const std::string& f : e.faults())
            why += "\n  " + f;
        return why;
    }
    next_ = 0;
    return {};
}

std::int64_t Player::stepsDone(const core::Engine& engine) const {
    return engine.frameCount() - replay_.frame;
}

void Player::feed(core::Engine& engine) {
    std::int64_t step = stepsDone(engine) + 1;
    while (next_ < replay_.inputs.size() && replay_.inputs[next_].step <= step) {
        if (replay_.inputs[next_].step == step) engine.queueInput(replay_.inputs[next_].event);
        ++next_;
    }
}

}  // namespace replay
