#pragma once

#include "core/component.h"

namespace core {
class Registry;
}

namespace story {

// The scenario canvas's Skip button: leaves the story at once, the way its end does.
class Skip : public core::Component {
  public:
    void start() override;
    static void describe(core::Registry& registry);
};

// A button back to the stage select.
class goout : public core::Component {
  public:
    void start() override;
    static void describe(core::Registry& registry);
};

}  // namespace story
