#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Prefs;
class Registry;
}  // namespace core

namespace frontend {

// The day's music at the stored music volume, from its first frame.
class InGameAudioController : public core::Component {
  public:
    void start() override;
    static void describe(core::Registry& registry);

    core::PartRef<core::AudioSource> audioSource;
};

// Every child of `soundEffect` that carries a sound gets the stored effects volume each time
// this object is shown.
class SoundEffectVolume : public core::Component {
  public:
    void onEnable() override;
    static void describe(core::Registry& registry);

    core::ObjectRef soundEffect;
};

// Stores both volumes at full on the first launch. Every game-day reader takes an absent
// volume as silent, so without this a player who never opened the settings would play every
// day without a sound; the keys and what they mean stay as they are.
void storeFirstLaunchVolumes(core::Prefs& prefs);

}  // namespace frontend
