#pragma once

#include <vector>

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// Escape on the desktop: presses the first shown of the scene's way-back buttons, as if it had
// been clicked, so the key always goes where the button on screen goes.
class BackKey : public core::Component {
  public:
    void update() override;
    bool still() const override { return true; }  // it answers a key alone

    static void describe(core::Registry& registry);

    std::vector<core::ObjectRef> buttons;
};

}  // namespace frontend
