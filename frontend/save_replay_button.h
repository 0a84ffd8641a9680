#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// The end-of-day panels' button that keeps the day just played as a replay file in the player's
// data folder; what came of it shows under the button.
class SaveReplayButton : public core::Component {
  public:
    void onEnable() override;
    void save();

    static void describe(core::Registry& registry);

    core::ObjectRef saved;   // shown once the file is written
    core::ObjectRef failed;  // shown when it could not be (no day, no folder, a full disk)
};

}  // namespace frontend
