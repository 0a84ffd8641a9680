#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// The volume settings: the music and the effects slider, applied and stored every frame while
// they are on screen, so that the music follows the slider at once.
class MusicVolume : public core::Component {
  public:
    void start() override;
    void update() override;
    bool still() const override { return true; }  // it follows what only input changes

    void SoundSlider();
    void SoundEffectSlider();

    static void describe(core::Registry& registry);

    // --- scene-supplied
    core::PartRef<core::Slider> backVolume, soundEffect;
    // The source that follows the music slider where there is no menu music player.
    core::PartRef<core::AudioSource> audioSource;
};

}  // namespace frontend
