#pragma once

#include <string>

#include "challenges/service_label.h"

namespace core {
class Registry;
}

namespace challenges {

// Says on the endless day's score panel when its score does not reach the shared board: the day
// was begun offline, so the score stays on this device; or the service refused it, and why, in
// the player's words (an old game is told to update). Empty otherwise, and on a device that
// plays without the online service.
class SharedScoreLabel : public ServiceLabel {
  public:
    static void describe(core::Registry& registry);

  protected:
    std::string wanted() const override;
};

}  // namespace challenges
