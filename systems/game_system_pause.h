#pragma once

#include <vector>

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace systems {

// The pause menu: hides the gameplay systems, and on Continue moves every timer of the day
// forward by the paused time.
class GameSystemPause : public core::Component {
  public:
    void onEnable() override;
    void update() override;
    static void describe(core::Registry& registry);

    core::ObjectRef Continue, Main, Restart;
    core::ObjectRef me;
    std::vector<core::ObjectRef> system;
    std::vector<core::ObjectRef> button;  // phone first
    core::ObjectRef mos;
    core::ObjectRef snack;
};

}  // namespace systems
