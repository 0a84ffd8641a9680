#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// Lets the player set a slider: a press on its touch area (an object laid over the track and
// the knob) puts the value under the finger, the buttons beside it step it down and up, and
// the knob, a child of the slider, follows the value.
class SliderControl : public core::Component {
  public:
    void onTouch() override;
    void update() override;
    bool still() const override { return true; }  // it follows what only input changes
    void stepDown();
    void stepUp();
    static void describe(core::Registry& registry);

    core::PartRef<core::Slider> slider;
    float step = 0.1f;
    core::ObjectRef knob;

  private:
    void setValue(float v);
};

}  // namespace frontend
