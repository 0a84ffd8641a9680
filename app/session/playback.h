#pragma once

#include <functional>
#include <string>

#include "core/fixed_step.h"
#include "core/math.h"
#include "core/ref.h"
#include "replay/player.h"

namespace core {
class Object;
struct TextLabel;
}  // namespace core

namespace app {

class Session;

// A recorded day played back in real time on a front end: the speed (1, 2, 4 or 8 times), a
// pause, one step at a time while paused, and a line along the bottom of the screen that says
// so and, at the end, whether the day came out as recorded. Its own two buttons sit beside the
// line: the speed (each press the next of 1, 2, 4, 8) and, when there is somewhere to go back
// to, the way back. A press anywhere else pauses and goes on, so a phone needs no keys.
class Playback {
  public:
    struct Options {
        // Called when the player leaves (Escape, the way-back button); none: the playback is
        // all the program does, and it has no way back.
        std::function<void()> leave;
        // The language of the line and the buttons; none: the one the day was played in.
        std::function<bool()> english;
    };
    Playback(Session& session, const replay::Replay& r, Options options = {});

    // Sets the day up (empty) or says why it cannot be.
    std::string start();
    // Real seconds since the last picture: runs the steps that are due.
    void advance(double realSeconds);
    // "Space" pauses and goes on, "Right" steps while paused, "1" "2" "4" "8" set the speed,
    // "Escape" leaves; once the day has ended, only leaving is left.
    void key(const std::string& name);
    // A press at a point of the virtual screen: one of the playback's buttons, else a pause.
    void press(core::Vec2 point);

    bool finished() const { return finished_; }
    bool matched() const { return matched_; }
    int speed() const { return speed_; }
    bool paused() const { return paused_; }
    // The line as shown now.
    std::string notice() const;

    static constexpr const char* kNoticeName = "ReplayNotice";
    static constexpr const char* kSpeedName = "ReplaySpeed";
    static constexpr const char* kLeaveName = "ReplayLeave";

  private:
    void stepOnce();
    void finish();
    void showState();
    void controlsShown(bool on);
    void show(const std::string& text);
    bool english() const;
    std::string words(const char* korean, const char* english) const;
    core::Object& control(const char* name, float x, float w, const char* sprite);

    Session& session_;
    const replay::Replay& replay_;
    Options options_;
    replay::Player player_;
    core::FixedStep clock_;
    int speed_ = 1;
    bool paused_ = false;
    bool finished_ = false;
    bool matched_ = false;
    std::string outcome_;  // the outcome line once finished
    core::Ref<core::Object> notice_, speedButton_, leaveButton_;
};

}  // namespace app
