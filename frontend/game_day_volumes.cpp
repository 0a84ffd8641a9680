#include "frontend/game_day_volumes.h"

#include "core/engine.h"
#include "core/registry.h"
#include "save/keys.h"

namespace frontend {

void InGameAudioController::start() {
    if (audioSource) audioSource->setVolume(save::read(engine().prefs(), save::kBackVol));
}

void InGameAudioController::describe(core::Registry& registry) {
    registry.add<InGameAudioController>("InGameAudioController")
        .field("audioSource", &InGameAudioController::audioSource);
}

void SoundEffectVolume::onEnable() {
    core::Object* parent = soundEffect.get();
    if (!parent) return;
    float volume = save::read(engine().prefs(), save::kSoundEffectVol);
    for (auto& child : parent->children())
        if (core::AudioSource* source = child->audio()) source->setVolume(volume);
}

void SoundEffectVolume::describe(core::Registry& registry) {
    registry.add<SoundEffectVolume>("SoundEffectVolume")
        .field("soundEffect", &SoundEffectVolume::soundEffect);
}

void storeFirstLaunchVolumes(core::Prefs& prefs) {
    for (save::RealKey key : {save::kBackVolOnSettings, save::kSoundEffectVolOnSettings})
        if (!prefs.has(key.name)) save::write(prefs, key, key.absent);
}

}  // namespace frontend
