#include "frontend/music_volume.h"

#include "core/engine.h"
#include "core/registry.h"
#include "frontend/background_music.h"
#include "save/keys.h"
#include "state/game_state.h"

namespace frontend {

void MusicVolume::start() {
    const core::Prefs& prefs = engine().prefs();
    state::session(engine()).backVol =
        prefs.getFloat(save::kBackVol.name, state::session(engine()).backVol);
    state::session(engine()).soundEffectVol =
        prefs.getFloat(save::kSoundEffectVol.name, state::session(engine()).soundEffectVol);
    if (backVolume) backVolume->setValue(state::session(engine()).backVol);
    if (soundEffect) soundEffect->setValue(state::session(engine()).soundEffectVol);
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
    state::session(engine()).backVol = backVolume->value();
    save::write(engine().prefs(), save::kBackVol, state::session(engine()).backVol);
}

void MusicVolume::SoundEffectSlider() {
    if (!soundEffect) return;
    state::session(engine()).soundEffectVol = soundEffect->value();
    save::write(engine().prefs(), save::kSoundEffectVol, state::session(engine()).soundEffectVol);
}

void MusicVolume::describe(core::Registry& registry) {
    registry.add<MusicVolume>("MusicVolume")
        .field("backVolume", &MusicVolume::backVolume)
        .field("soundEffect", &MusicVolume::soundEffect)
        .field("audioSource", &MusicVolume::audioSource)
        .optional()
        .classField("backVol", &state::SessionState::backVol)
        .classField("soundEffectVol", &state::SessionState::soundEffectVol)
        .method("SoundSlider", &MusicVolume::SoundSlider)
        .method("SoundEffectSlider", &MusicVolume::SoundEffectSlider);
}

}  // namespace frontend
