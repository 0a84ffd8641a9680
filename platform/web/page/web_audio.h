#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/audio.h"
#include "platform/synth/sound_bank.h"

namespace core {
class Engine;
class Log;
}  // namespace core

namespace platform::web {

// The page's sound: the clips of our synthesiser handed to WebAudio (page.js), which plays
// them once the first touch has let the browser start sound. Clips are made a few at a time in
// the frames after the first picture, the ones the loaded scene names first, so that a touch
// never waits for one; a clip asked for before its turn is made on the spot. Clip lengths come
// from the recipes, as headless. A broken recipe throws synth::RecipeError, naming its place.
class WebAudio : public core::AudioBackend {
  public:
    WebAudio(const std::string& dataDir, core::Log& log);

    void attach(const core::Engine& engine) { engine_ = &engine; }
    // Makes clips for about the given number of milliseconds; false once every clip is made.
    bool makeSome(double budgetMs);

    void playOneShot(int source, core::Clip clip, float volume) override;
    void play(int source, core::Clip clip, float volume, bool loop) override;
    void stop(int source) override;
    void pause(int source) override;
    void setVolume(int source, float volume) override;
    double clipSeconds(core::Clip clip) const override;
    void setMasterVolume(float volume) override;

  private:
    // The page's number for the engine's clip, made first if need be; 0 for none.
    int ready(core::Clip clip);
    bool make(const std::string& name);

    core::Log& log_;
    std::optional<synth::SoundBank> bank_;
    const core::Engine* engine_ = nullptr;
    std::vector<std::string> names_;  // the bank's, sorted; the page's clip n is names_[n - 1]
    std::vector<bool> made_;
    std::size_t nextToMake_ = 0;
};

}  // namespace platform::web
