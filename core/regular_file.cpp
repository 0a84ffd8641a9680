/*
 * Reads a file whole into memory, but only if it is a regular file within a byte limit. The path
 * is opened once, and the type check, size check and reads all use that descriptor, so replacing
 * the path midway cannot change what is read. Each early return leaves `text` unset and puts the
 * reason in `error`.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace core {

namespace {

// Empty means regular, so callers can use the result both as a test and as message wording.
std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a file";
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// `stat` follows symbolic links, so a link to a folder gives "a folder".
std::string oddFileKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return kindOf(st.st_mode);
}

FileRead readRegularFile(const std::string& path, std::size_t limit) {
    FileRead out;
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer forever.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) {
        // ENOENT alone counts as missing; a permission failure, for example, is reported as
        // "cannot open".
        out.missing = errno == ENOENT;
        out.error = out.missing ? "missing" : std::string("cannot open: ") + std::strerror(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        out.error = std::string("cannot read: ") + std::strerror(errno);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.error = "not a regular file (" + kindOf(st.st_mode) + ")";
        return out;
    }
    const std::string tooBig =
        "larger than " + std::to_string(limit) + " bytes, far more than a real one holds";
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        out.error = tooBig;
        out.tooLarge = true;
        return out;
    }
    // The size can change while the file is read; the limit holds whatever it says.
    std::string text;
    // The spare byte lets the end show without growing: a 10-byte file gets 11, reads 10, then
    // reads 0.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (text.size() > limit) {
                out.error = tooBig;
                out.tooLarge = true;
                return out;
            }
            // Capped at `limit + 1`, so filling the buffer proves the file is too large. A
            // reported size of 0 starts at 1 byte, then grows to 4098.
            text.resize(std::min(text.size() * 2 + 4096, limit + 1));
        }
        const ssize_t n = ::read(f.fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.error = std::string("cannot read: ") + std::strerror(errno);
            return out;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > limit) {
        out.error = tooBig;
        out.tooLarge = true;
        return out;
    }
    text.resize(have);
    out.text = std::move(text);
    return out;
}

}  // namespace core
