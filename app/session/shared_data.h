#pragma once

#include <memory>
#include <string>

#include "core/scene_library.h"
#include "platform/synth/sound_bank.h"

namespace app {

// What every session on one game data folder reads alike, read once by a program that makes
// many of them (the balance lab's days, the service's re-plays): the sound recipes and the
// scenes. Never changed once read, so sessions on several threads share it; a null part is
// read by each session itself.
struct SharedData {
    std::shared_ptr<const synth::SoundBank> sounds;
    std::shared_ptr<const core::SceneLibrary> scenes;

    // Throws what reading the sound recipes throws; a scene that cannot be read is left to the
    // session that loads it, which says what is wrong.
    static SharedData read(const std::string& gameData) {
        SharedData d;
        d.sounds = std::make_shared<const synth::SoundBank>(synth::SoundBank::fromFolder(gameData));
        d.scenes = core::SceneLibrary::read(gameData);
        return d;
    }
};

}  // namespace app
