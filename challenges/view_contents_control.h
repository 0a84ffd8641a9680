#pragma once

#include "core/component.h"
#include "core/object.h"
#include "core/value.h"

namespace core {
class Registry;
}

namespace challenges {

// The two tabs of the challenge screen: which list the scroll view holds, and the tab
// buttons' looks.
class ViewContentsControl : public core::Component {
  public:
    void ViewNoclear();
    void Viewclear();
    void RedChangeImage();
    void BlueChangeImage();
    void clearimg();
    void CheckCallInit();
    static void describe(core::Registry& registry);

    // --- scene-supplied
    core::ObjectRef NoClearList, ClearList;
    core::PartRef<core::Image> RButton, BButton;
    core::SpriteName R_sprite, B_sprite, R_pressed, B_pressed;

  private:
    void holdInScrollView(core::ObjectRef& list);
};

}  // namespace challenges
