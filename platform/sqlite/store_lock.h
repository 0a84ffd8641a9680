#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Who may write the player's store: the one game that holds an exclusive lock on a small file
// beside it for its whole life. Two games on one folder would otherwise each load the same
// progress and overwrite each other's; the second one plays without saving instead. The
// operating system drops the lock when its holder ends, however it ends, so a crash never
// leaves the folder locked.
class StoreLock {
  public:
    enum class State {
        Held,           // this game may write the store
        HeldByAnother,  // another game is playing on this folder
        Unavailable,    // the lock file cannot be made or opened (a read-only folder)
    };

    // Takes the lock on <dir>/studyroom.lock without waiting.
    explicit StoreLock(const std::filesystem::path& dir);
    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();

    State state() const { return state_; }
    // Why the lock is not held, for the log ("" when it is).
    const std::string& why() const { return why_; }

    static std::filesystem::path fileIn(const std::filesystem::path& dir);

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string why_;
};

}  // namespace platform
