#include "frontend/music_volume.h"

#include "core/engine.h"
#include "core/registry.h"
#include "frontend/background_music.h"
#include "save/keys.h"

namespace frontend {

void MusicVolume::start() {
    const core::Prefs& prefs = engine().prefs();
    backVol = prefs.getFloat(save::kBackVol.name, backVol);
    soundEffectVol = prefs.getFloat(save::kSoundEffectVol.name, soundEffectVol);
    if (backVolume) backVolume->setValue(backVol);
    if (soundEffect) soundEffect->setValue(soundEffectVol);
    if (audioSource && backVolume) audioSource->setVolume(backVolume->value());
}

void MusicVolume::update() {
    if (core::Object* music = findBackgroundMusic(engine()); music && music->audio())
        audioSource.reset(music);
    SoundSlider();
    SoundEffectSlider();
}

void MusicVolume::SoundSlider() {
    if (!backVolume) return;
    if (audioSource) audioSource->setVolume(backVolume->value());
    backVol = backVolume->value();
    save::write(engine().prefs(), save::kBackVol, backVol);
}

void MusicVolume::SoundEffectSlider() {
    if (!soundEffect) return;
    soundEffectVol = soundEffect->value();
    save::write(engine().prefs(), save::kSoundEffectVol, soundEffectVol);
}

void MusicVolume::resetClassDefaults() {
    backVol = 1.0f;
    soundEffectVol = 1.0f;
}

void MusicVolume::describe(core::Registry& registry) {
    registry.add<MusicVolume>("MusicVolume")
        .field("backVolume", &MusicVolume::backVolume)
        .field("soundEffect", &MusicVolume::soundEffect)
        .field("audioSource", &MusicVolume::audioSource)
        .optional()
        .classField("backVol", &MusicVolume::backVol)
        .classField("soundEffectVol", &MusicVolume::soundEffectVol)
        .method("SoundSlider", &MusicVolume::SoundSlider)
        .method("SoundEffectSlider", &MusicVolume::SoundEffectSlider);
}

}  // namespace frontend
