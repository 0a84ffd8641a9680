#pragma once

#include <optional>
#include <string>
#include <vector>

namespace core {
class Log;
class Storage;
}  // namespace core
namespace replay {
struct Replay;
}

namespace app {

// The replays the player's store keeps: the last ten days and the best endless-mode day, in a
// table of their own beside the preferences ("replays"), written when a day ends.
class ReplayShelf {
  public:
    static constexpr int kRecentDays = 10;
    static constexpr const char* kTable = "replays";

    ReplayShelf(core::Storage& storage, core::Log& log);

    // A day that ended (or was left or cut off): it becomes the latest of the recent ten, and
    // the best endless day when it is one that scored more than the one kept.
    void keep(const replay::Replay& day);

    // The files, the latest first.
    std::vector<std::string> recent() const;
    std::optional<std::string> latest() const;
    std::optional<std::string> bestEndless() const;

  private:
    core::Storage& storage_;
    core::Log& log_;
};

}  // namespace app
