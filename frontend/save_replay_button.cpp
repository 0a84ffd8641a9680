#include "frontend/save_replay_button.h"

#include "core/engine.h"
#include "core/registry.h"

namespace frontend {

void SaveReplayButton::onEnable() {
    // A new day's panel starts without the last one's answer.
    core::setActive(saved, false);
    core::setActive(failed, false);
}

void SaveReplayButton::save() {
    const bool written = !engine().saveReplay().empty();
    core::setActive(saved, written);
    core::setActive(failed, !written);
}

void SaveReplayButton::describe(core::Registry& registry) {
    registry.add<SaveReplayButton>("SaveReplayButton")
        .field("saved", &SaveReplayButton::saved)
        .field("failed", &SaveReplayButton::failed)
        .method("save", &SaveReplayButton::save);
}

}  // namespace frontend
