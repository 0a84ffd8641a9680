#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "replay/replay.h"

namespace replay {

// The number of this file format; a reader takes only its own.
inline constexpr int kFormat = 1;

// The file's text: JSON lines, the start first, one line per input, the outcome last.
std::string writeReplay(const Replay& r);

struct ReadResult {
    std::optional<Replay> replay;
    std::string error;  // "line N: what is wrong" when refused
};

// The one reader of the format: strict (an unknown key, a value out of range, inputs out of
// step order, anything after the outcome are all refusals), bounded by Limits, never throws.
// The version is read, not judged: checkVersion() says whether this build can play it.
ReadResult readReplay(std::string_view text);

// The file at path, read and checked; a file over the size bound is refused unread.
ReadResult readReplayFile(const std::string& path);

// Empty when this build plays the replay; else a message for the player.
std::string checkVersion(const Replay& r);

}  // namespace replay
