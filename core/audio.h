#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class Engine;
class Object;

// A sound clip named by the scene, interned once when the scene loads.
struct Clip {
    int id = -1;
    explicit operator bool() const { return id >= 0; }
    friend bool operator==(Clip, Clip) = default;
};

// What the platform does with sound. Sources are numbered by the engine; the backend keeps
// whatever voices it needs per source. Headless runs use a recording backend.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void playOneShot(int source, Clip clip, float volume) = 0;
    virtual void play(int source, Clip clip, float volume, bool loop) = 0;
    virtual void stop(int source) = 0;
    virtual void pause(int source) = 0;
    virtual void setVolume(int source, float volume) = 0;
    // Length of a clip in seconds (used to tell whether a one-time play is still going).
    virtual double clipSeconds(Clip clip) const = 0;
    // Once per frame, with the engine clock.
    virtual void update(double /*now*/) {}
    // Master volume, 0 mutes (a player setting of the front end, not of the game).
    virtual void setMasterVolume(float) {}
};

// Plays nothing: where there is no sound to be had, and for measurements of the game alone.
class SilentAudio : public AudioBackend {
  public:
    void playOneShot(int, Clip, float) override {}
    void play(int, Clip, float, bool) override {}
    void stop(int) override {}
    void pause(int) override {}
    void setVolume(int, float) override {}
    double clipSeconds(Clip) const override { return 0; }
};

class AudioSource {
  public:
    Clip clip;
    float volume = 1;
    bool loop = false;
    bool playOnShow = false;

    void playOneShot(Clip c);
    void play();
    void playDelayed(float seconds);
    void pause();
    void stop();
    bool isPlaying() const;
    void setVolume(float v);

    // Called by the engine.
    void bind(Engine* engine, Object* owner, int id) {
        engine_ = engine;
        owner_ = owner;
        id_ = id;
    }
    void onShown();
    void onHidden();
    void tick(double now);  // starts a delayed play when due
    int id() const { return id_; }
    bool hasPendingStart() const { return delayedAt_ >= 0; }

  private:
    Engine* engine_ = nullptr;
    Object* owner_ = nullptr;
    int id_ = -1;
    bool playing_ = false;
    double playStarted_ = 0;
    double delayedAt_ = -1;
};

}  // namespace core
