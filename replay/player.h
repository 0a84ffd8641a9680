#pragma once

#include <string>

#include "replay/replay.h"

namespace core {
class Engine;
class Prefs;
class Registry;
}  // namespace core

namespace replay {

// Plays a recorded day on an engine that has no scene yet: start() puts back what the day
// began from and loads its scene; then, before each frame, feed() queues that frame's inputs
// the way they first arrived.
class Player {
  public:
    explicit Player(const Replay& r) : replay_(r) {}

    // Empty when the day is set up; else why it cannot be (a field this game does not have,
    // a scene that does not load).
    std::string start(core::Engine& engine, const core::Registry& registry, core::Prefs& prefs);
    // Queues the inputs of the engine's next frame; call it before every frame of the day.
    void feed(core::Engine& engine);
    // Frames the day has run since start().
    std::int64_t stepsDone(const core::Engine& engine) const;
    // Every frame the recording had has run.
    bool atEnd(const core::Engine& engine) const {
        return stepsDone(engine) >= replay_.outcome.steps;
    }
    const Replay& replay() const { return replay_; }

  private:
    const Replay& replay_;
    std::size_t next_ = 0;
};

}  // namespace replay
