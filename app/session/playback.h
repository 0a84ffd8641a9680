#pragma once

#include <string>

#include "core/fixed_step.h"
#include "core/ref.h"
#include "replay/player.h"

namespace core {
class Object;
struct TextLabel;
}  // namespace core

namespace app {

class Session;

// A recorded day played back in real time on a front end: the speed (1, 2, 4 or 8 times), a
// pause, one step at a time while paused, and a line at the top of the screen that says so and,
// at the end, whether the day came out as recorded.
class Playback {
  public:
    Playback(Session& session, const replay::Replay& r);

    // Sets the day up (empty) or says why it cannot be.
    std::string start();
    // Real seconds since the last picture: runs the steps that are due.
    void advance(double realSeconds);
    // "Space" pauses and goes on, "Right" steps while paused, "1" "2" "4" "8" set the speed;
    // once the day has ended, keys do nothing.
    void key(const std::string& name);

    bool finished() const { return finished_; }
    bool matched() const { return matched_; }
    int speed() const { return speed_; }
    bool paused() const { return paused_; }

    static constexpr const char* kNoticeName = "ReplayNotice";

  private:
    void stepOnce();
    void finish();
    void show(const std::string& text);
    void showState();

    Session& session_;
    const replay::Replay& replay_;
    replay::Player player_;
    core::FixedStep clock_;
    int speed_ = 1;
    bool paused_ = false;
    bool finished_ = false;
    bool matched_ = false;
    core::Ref<core::Object> notice_;
};

}  // namespace app
