#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/audio.h"

namespace platform {

// The headless sound backend: plays nothing, remembers what the game asked for, so tests can
// check which sounds a situation makes.
class RecordingAudio : public core::AudioBackend {
  public:
    enum class Kind { OneShot, Play, Stop, Pause, Volume };
    struct Event {
        double time;
        Kind kind;
        int source;
        int clip;
        float volume;
        bool loop;
    };

    // Clip lengths come from the sound recipes; unknown clips count as one second.
    std::function<double(core::Clip)> lengthOf;

    void playOneShot(int source, core::Clip clip, float volume) override;
    void play(int source, core::Clip clip, float volume, bool loop) override;
    void stop(int source) override;
    void pause(int source) override;
    void setVolume(int source, float volume) override;
    double clipSeconds(core::Clip clip) const override;
    void update(double now) override { now_ = now; }

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }
    // Keeps memory bounded on long soak runs.
    void setCapacity(std::size_t n) { capacity_ = n; }

  private:
    void push(Event e);
    std::vector<Event> events_;
    std::size_t capacity_ = 1u << 16;
    double now_ = 0;
};

}  // namespace platform
