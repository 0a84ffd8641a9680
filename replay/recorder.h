#pragma once

#include <functional>

#include "core/engine.h"
#include "core/ref.h"
#include "replay/replay.h"

namespace core {
class Prefs;
class Registry;
}  // namespace core
namespace game {
class GameManager;
}

namespace replay {

// Records every game day of an engine: the day's start when its scene arrives, each outside
// input with its step, and the outcome when the day is lost or cleared, left for another scene,
// or cut off (finishUnfinished: exit). Inputs go into a buffer reserved once, so a frame of the
// day never allocates.
class Recorder : public core::EngineObserver {
  public:
    // A day that ended; `changed` says what made it unplayable ("" for a day that plays back).
    using DayDone = std::function<void(const Replay&, const std::string& changed)>;
    // Observes the engine until destroyed. `step` is the fixed step the day runs on.
    Recorder(core::Engine& engine, const core::Registry& registry, core::Prefs& prefs, double step,
             DayDone onDay);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Runs as each day begins, after the day before it has ended and before the day's start is
    // taken: where the day's seed may still be chosen.
    void setDayStarting(std::function<void()> hook) { dayStarting_ = std::move(hook); }

    // Called by the owner at the end of every frame: notices a day that has just ended.
    void endOfFrame();
    // The day under way, if any, ends here as unfinished (exit, a signal).
    void finishUnfinished();

    // Something outside the game's inputs changed the day under way (a script's set): it can
    // no longer be played back, so it is not handed on when it ends.
    void changedFromOutside(const std::string& what);

    bool recording() const { return active_; }
    // Frames of the day under way so far.
    std::int64_t steps() const;
    // The last day that ended and plays back, empty before the first.
    const Replay* last() const { return haveLast_ ? &last_ : nullptr; }

    void inputQueued(const core::InputEvent& e) override;
    void sceneLeaving() override;
    void sceneArriving(std::string_view name) override;

  private:
    void finish(Outcome::Ending ending);

    core::Engine& engine_;
    const core::Registry& registry_;
    core::Prefs& prefs_;
    double step_;
    DayDone onDay_;
    std::function<void()> dayStarting_;
    Replay day_;
    Replay last_;
    bool haveLast_ = false;
    bool active_ = false;
    bool looked_ = false;  // the day's manager has been looked for
    std::string changed_;  // what changed the day from outside, "" when nothing did
    core::Ref<game::GameManager> manager_;
};

}  // namespace replay
