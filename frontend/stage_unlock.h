#pragma once

#include <vector>

#include "core/component.h"
#include "core/object.h"
#include "core/value.h"

namespace core {
class Registry;
}

namespace frontend {

// Gives the buttons of opened stages their unlocked look each time the stage panel is shown.
// It never locks a button again: the locked look is the scene's own.
class StageUnlock : public core::Component {
  public:
    void onEnable() override;

    static void describe(core::Registry& registry);

    // --- scene-supplied: stages 2 to 7, then the endless mode
    std::vector<core::ObjectRef> Stagebutton;
    core::SpriteName lockImage;     // an opened story stage
    core::SpriteName lockImage_IF;  // the opened endless mode
};

}  // namespace frontend
