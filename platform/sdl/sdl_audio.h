#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/audio.h"
#include "platform/sdl/clip_renderer.h"
#include "platform/sdl/device_pcm.h"
#include "platform/sdl/sdl_handles.h"

namespace core {
class Engine;
class Log;
}  // namespace core

namespace platform::sdl {

// The window's sound: every clip of the sound bank of dataDir (the game's data/ folder) is
// synthesised for the device once, at start-up, into buffers of ours that the mixer plays.
// A source that plays its own clip keeps one channel; one-shots take any free channel; volumes
// are 0..1 of the mixer's scale, times the master volume. Without a sound device it logs one
// line and stays silent, still answering clip lengths. A broken recipe throws
// synth::RecipeError, naming its file and place.
class SdlAudio : public core::AudioBackend {
  public:
    SdlAudio(const std::string& dataDir, core::Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts synthesising the clips on a thread of their own; each frame then hands the
    // finished ones to the mixer, and a clip asked for before it is ready starts playing when
    // it is (a one-shot is let go). The window starts this once its first picture is out, so
    // that the two never hold memory for their work at the same time.
    void startLoading();
    // Starts if need be and waits for every clip.
    void finishLoading();
    // Clip numbers are the engine's; what the game asks for before this is kept and done then.
    void attach(const core::Engine& engine);
    bool silent() const { return !open_; }
    float masterVolume() const { return master_; }

    void playOneShot(int source, core::Clip clip, float volume) override;
    void play(int source, core::Clip clip, float volume, bool loop) override;
    void stop(int source) override;
    void pause(int source) override;
    void setVolume(int source, float volume) override;
    double clipSeconds(core::Clip clip) const override;
    void update(double now) override;
    void setMasterVolume(float volume) override;

  private:
    struct Sound {
        DeviceClip pcm;
        ChunkPtr whole;
        ChunkPtr repeat;  // from the loop point on; empty when the whole clip repeats
        double seconds = 0;
        bool ready = false;  // made, or found impossible to make
    };
    struct Voice {
        int source = -1;
        bool oneShot = false;
        bool repeatNext = false;  // an intro is playing; its repeat follows
        const Sound* sound = nullptr;
    };
    struct Waiting {
        int source;
        const Sound* sound;
        float volume;
        bool loop;
    };
    struct Request {
        enum Kind { OneShot, Play, Stop, Pause, Volume } kind;
        int source;
        core::Clip clip;
        float volume;
        bool loop;
    };

    void collectClips();
    void startOwn(int source, const Sound& s, float volume, bool loop);
    void dropWaiting(int source);
    const Sound* soundOf(core::Clip clip) const;
    int freeChannel();
    void startOn(int channel, const Sound& s, float volume, bool loop);

    core::Log& log_;
    const core::Engine* engine_ = nullptr;
    bool subsystem_ = false;
    bool open_ = false;
    bool warnedFull_ = false;
    float master_ = 1;
    DeviceFormat device_;
    std::string dataDir_;
    std::vector<std::string> names_;
    std::vector<double> seconds_;
    bool started_ = false;
    std::vector<std::unique_ptr<Sound>> sounds_;  // in the order of names_
    std::unique_ptr<ClipRenderer> rendering_;
    std::map<std::string, const Sound*, std::less<>> byName_;
    mutable std::vector<const Sound*> byClip_;  // resolved once per clip number
    mutable std::vector<bool> resolved_;
    std::vector<Voice> voices_;
    std::vector<Waiting> waiting_;
    std::vector<Request> early_;
};

}  // namespace platform::sdl
