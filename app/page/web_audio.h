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
// never waits for one. A source's own clip asked for before it is made (the title's music, at
// start) plays once it is, so the first picture never waits for a tune; a one-shot asked for
// early is made on the spot once the page shows, and let go before. Clip lengths come from the
// recipes, as headless. Each recipe is read when its clip is first needed (made, in the frames
// after the first picture, or its length asked for), one file at a time within the frames'
// budget, never all at once; a broken one is logged, naming its place, and the page plays on
// without that clip.
class WebAudio : public core::AudioBackend {
  public:
    WebAudio(const std::string& dataDir, core::Log& log);

    void attach(const core::Engine& engine) { engine_ = &engine; }
    // The first picture is out: from now on a one-shot may be made when it is asked for.
    void pageShown() { shown_ = true; }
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
    // Whether the recipe of names_[i] is in the bank: read the first time it is needed, one
    // file (a few milliseconds), so that no picture waits for them all; a broken one is
    // logged, naming its place, and that clip is not heard.
    bool recipe(std::size_t i) const;
    void dropWaiting(int source);
    // Makes the clip and hands it to the page: whole, or (whole false) a piece of it, true once
    // it is made.
    bool make(const std::string& name, bool whole);
    bool made(core::Clip clip) const;
    int number(core::Clip clip) const;  // the page's number for the clip, 0 none
    void startWaiting();

    struct Waiting {
        int source;
        core::Clip clip;
        float volume;
        bool loop;
    };

    core::Log& log_;
    std::string dataDir_;
    // The recipes read so far, a clip at a time (by const getters too).
    mutable synth::SoundBank bank_;
    enum class Read : char { No, Yes, Broken };
    mutable std::vector<Read> read_;
    const core::Engine* engine_ = nullptr;
    std::vector<std::string> names_;  // the bank's, sorted; the page's clip n is names_[n - 1]
    std::vector<bool> made_;
    std::size_t nextToMake_ = 0;
    std::vector<Waiting> waiting_;
    bool shown_ = false;
};

}  // namespace platform::web
