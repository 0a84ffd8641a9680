#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// The game-over panel's words: what lost the day and a hint, by the language rule, and for a
// player's first lost day a pointer to the tutorial page that explains it. Filled each time
// the panel is shown and on its first frame, like the other labels.
class GameOverLocal : public core::Component {
  public:
    void onEnable() override { fill(); }
    void start() override { fill(); }
    void fill();
    static void describe(core::Registry& registry);

    core::PartRef<core::TextLabel> cause, hint, tutorial;
};

}  // namespace frontend
