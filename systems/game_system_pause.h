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

    inline static bool playContinue = false;
    inline static float pauseTime1 = 0;
    inline static float pauseTime2 = 0;
    inline static bool pauseBool = false;
    inline static bool hungrypauseBool = false;
    inline static bool challengepause = false;
};

}  // namespace systems
