#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace systems {

// Runs the mosquito event: its appearances, its sounds and the buzzing that stresses the boy.
class Mosquito : public core::Component {
  public:
    void start() override;
    void update() override;
    bool still() const override;
    core::Routine mosquito();  // one appearance
    static void describe(core::Registry& registry);

    core::ObjectRef mos;
    float mostime = 1;
    float positionXmin = -7.0f, positionXmax = 1.0f, positionYmin = -4.0f, positionYmax = 2.0f;
    core::ObjectRef MosquitoAudio;
    core::PartRef<core::AudioSource> audioSource;
    core::Clip audioClip;
};

// The touchable mosquito: counts touches and ends the event.
class MosquitoSprite : public core::Component {
  public:
    void awake() override;
    void update() override;
    void onTouch() override;
    static void describe(core::Registry& registry);

    int cnt = 0;
    core::ObjectRef mos;
    core::ObjectRef mosAudio;
};

}  // namespace systems
