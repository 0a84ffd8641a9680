#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/session/replay_day.h"
#include "replay/replay.h"

namespace synth {
class SoundBank;
}

namespace server {

// Plays submitted days again with the game's own code, on a few threads of its own, so a long
// day never takes a request worker's turn from anyone else. At most `waiting` days queue for a
// worker; one more is turned away at once (the caller answers 503) rather than stacking up
// request workers behind it.
class ReplayChecker {
  public:
    ReplayChecker(std::string gameData, std::size_t workers, std::size_t waiting);
    ~ReplayChecker();
    ReplayChecker(const ReplayChecker&) = delete;
    ReplayChecker& operator=(const ReplayChecker&) = delete;

    // The day played again and compared with its recording; nullopt when the queue is full.
    std::optional<app::DayCheck> check(const replay::Replay& day);

  private:
    struct Job;
    void work();
    std::string gameData_;
    // Read once for every check: the sound recipes and the scenes.
    app::SharedData shared_;
    std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace server
