#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace core {

// Game data and the player's files are read only when they are plain files of a bounded size:
// a FIFO, a device or a folder put in a file's place would hang the start or feed it without
// end, and a huge file would cost far more than any real one is worth. The file is opened
// without waiting, looked at, then read up to `limit` bytes.
struct FileRead {
    std::optional<std::string> text;  // the whole file, when it could be read
    std::string error;                // otherwise why not, in words ("not a regular file (a FIFO)")
    bool missing = false;             // the file does not exist
    bool tooLarge = false;            // the file holds more than the limit
};

FileRead readRegularFile(const std::string& path, std::size_t limit);

// What kind of thing a path names, for messages: "a FIFO", "a folder", "a socket", ...
// "" for a regular file or a path that names nothing.
std::string oddFileKind(const std::string& path);

// One size limit for a game data file: far beyond the largest real one, small enough to read
// in a moment.
inline constexpr std::size_t kDataFileLimit = 4u << 20;

}  // namespace core
