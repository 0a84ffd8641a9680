#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace platform {

// Who may write the player's store: the one game that holds an exclusive lock on the store file
// itself for as long as it writes. Two games on one folder would otherwise each load the same
// progress and overwrite each other's; the second one plays without saving instead. The lock is
// on the file, not on a name beside it, so deleting or replacing some other file never lets a
// second writer in; that the store's name still names the locked file is checked again before
// every save. The operating system drops the lock when its holder ends, however it ends, so a
// crash never leaves the folder locked.
class StoreLock {
  public:
    enum class State {
        Held,           // this game may write the store
        HeldByAnother,  // another game is playing on this folder
        Unavailable,    // the store cannot be opened for writing (a read-only folder or file)
        NotAFile,       // the store's name names a folder, a FIFO, a link to nothing, ...
    };

    // Opens <db> for writing (creating it empty when missing) without waiting and takes the
    // lock without waiting.
    explicit StoreLock(const std::filesystem::path& db);
    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    // Closes the file. SQLite's own locks on the store are POSIX record locks, which any close of
    // the same file in this process drops: a lock that was held is closed after the store.
    ~StoreLock();

    State state() const { return state_; }
    // Why the lock is not held, for the log ("" when it is).
    const std::string& why() const { return why_; }

    // Lets go of the lock, for a game that turned out unable to write: it must not keep the one
    // that can from saving. The file stays open until this object goes.
    void release();
    // The store's name still names the locked file: it was neither removed nor replaced.
    bool stillNamesTheLockedFile() const;
    // Another game holds the lock at this moment (asked without waiting).
    bool heldByAnotherNow() const;

  private:
    std::string path_;
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string why_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

}  // namespace platform
