#include "platform/sqlite/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/regular_file.h"

namespace platform {

namespace {

int lockNow(int fd, int how) {
    int rc;
    do {
        rc = ::flock(fd, how | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Opens an existing store, or makes an empty one; never through a link to nothing (that would
// make a file wherever the link points). Not blocking: a FIFO must not stop the start.
int openStore(const std::string& path) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), kFlags);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
        // Taken: another game made the store at this very moment, or the name is a link to
        // nothing; the open above tells the two apart.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = ELOOP;
    return -1;
}

}  // namespace

StoreLock::StoreLock(const std::filesystem::path& db) : path_(db.string()) {
    // A file swapped in between the open and the lock is opened again: the lock must be on the
    // file the name names once it is held.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd_ = openStore(path_);
        if (fd_ < 0) {
            const int err = errno;
            const std::string kind = core::oddFileKind(path_);
            if (!kind.empty() || err == EISDIR || err == ELOOP) {
                state_ = State::NotAFile;
                why_ =
                    path_ + " is " + (kind.empty() ? "a link to nothing" : kind) + ", not a store";
            } else {
                why_ = "cannot open " + path_ + " for writing: " + std::strerror(err);
            }
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            state_ = State::NotAFile;
            why_ = path_ + " is " + core::oddFileKind(path_) + ", not a store";
            ::close(fd_);
            fd_ = -1;
            return;
        }
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        const int err = lockNow(fd_, LOCK_EX);
        if (err == EWOULDBLOCK) {
            state_ = State::HeldByAnother;
            why_ = "another copy of the game is playing on this data folder";
            return;
        }
        if (err != 0) {
            why_ = "cannot lock " + path_ + ": " + std::strerror(err);
            return;
        }
        if (stillNamesTheLockedFile()) {
            state_ = State::Held;
            return;
        }
        ::close(fd_);
        fd_ = -1;
    }
    why_ = path_ + " keeps being replaced";
}

StoreLock::StoreLock(StoreLock&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::Unavailable)),
      why_(std::move(other.why_)),
      dev_(other.dev_),
      ino_(other.ino_) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Unavailable);
        why_ = std::move(other.why_);
        dev_ = other.dev_;
        ino_ = other.ino_;
    }
    return *this;
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
}

void StoreLock::release() {
    if (state_ != State::Held) return;
    lockNow(fd_, LOCK_UN);
    state_ = State::Unavailable;
}

bool StoreLock::stillNamesTheLockedFile() const {
    struct stat st {};
    return fd_ >= 0 && ::stat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

bool StoreLock::heldByAnotherNow() const {
    if (fd_ < 0 || state_ == State::Held) return false;
    // A second open file of our own would conflict with nothing of ours, but closing it would
    // drop SQLite's locks on the store: the file kept open is asked instead.
    const int err = lockNow(fd_, LOCK_SH);
    if (err == 0) lockNow(fd_, LOCK_UN);
    return err == EWOULDBLOCK;
}

}  // namespace platform
