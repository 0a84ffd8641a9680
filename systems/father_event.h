#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace systems {

// The father's dance: he stays until pushed out by enough touches.
class FatherEvent : public core::Component {
  public:
    void onEnable() override;
    void onTouch() override;
    void update() override;
    void onDestroy() override;
    static void describe(core::Registry& registry);

    core::ObjectRef father;
    int cnt = 0;
    core::PartRef<core::AudioSource> audioSource;
    core::Clip fatherPushing;
    core::ObjectRef fatherEventAudioClub;
    core::ObjectRef fatherEventAudioGoosoo;
    core::ObjectRef backgroundMusic;
};

}  // namespace systems
