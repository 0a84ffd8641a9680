#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// Plays a sound at once each time its object is shown, then again every `time` seconds for as
// long as it stays shown.
class AudioPlay : public core::Component {
  public:
    void onEnable() override;
    core::Routine audioPlay();
    static void describe(core::Registry& registry);

    core::PartRef<core::AudioSource> audioS;
    float time = 1.0f;
};

}  // namespace frontend
