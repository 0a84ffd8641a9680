#pragma once

#include <memory>
#include <string>

#include "core/math.h"
#include "replay/replay.h"

namespace core {
class Engine;
}
namespace services {
struct ServiceAnswer;
}

namespace app {

class Playback;
class Session;

// "Watch how they did it": a verified day selected on the online board is fetched from the
// service and played back in a session of its own beside the player's (nothing of it saved, no
// sound), while the player's own session waits where it was, board open. Leaving the playback
// (Escape, its way-back button) drops that session and shows the player's again. A day that
// cannot be fetched or played says why on the board and changes nothing.
//
// The front end asks each picture which engine to step and draw (shown()), and hands the
// playback the real time, its keys and presses while watching().
class BoardWatch {
  public:
    explicit BoardWatch(Session& home);
    ~BoardWatch();
    BoardWatch(const BoardWatch&) = delete;
    BoardWatch& operator=(const BoardWatch&) = delete;

    // The engine to step and draw now: the watched day's, else the player's. A playback left
    // since the last call is dropped here, outside every frame.
    core::Engine& shown();
    bool watching() const { return playback_ != nullptr && !leaving_; }
    // Null unless watching().
    Playback* playback() { return watching() ? playback_.get() : nullptr; }

    void advance(double realSeconds);
    void key(const std::string& name);
    void press(core::Vec2 point);

    // What selecting a row does: fetches the day at the service's link and plays it.
    void watch(const std::string& link);
    bool fetching() const { return fetching_; }

  private:
    void fetched(const services::ServiceAnswer& a);
    void refuse(const std::string& korean, const std::string& english, const std::string& why);
    void drop();

    Session& home_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<replay::Replay> replay_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<Playback> playback_;
    bool fetching_ = false;
    bool leaving_ = false;
};

}  // namespace app
