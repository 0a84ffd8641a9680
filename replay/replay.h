#pragma once

// One recorded game day: where it started from, every input with the step it arrived in, and
// how it ended. docs/replay.md describes the file.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/input_event.h"
#include "core/random.h"
#include "core/storage.h"

namespace replay {

// The scene that is a game day: loading it begins one, leaving it ends one.
inline constexpr std::string_view kDayScene = "InGame";

// Bounds of what a reader accepts (and a recorder keeps): a day is minutes long, so these are
// far beyond any played one and still small enough for a service to re-play.
struct Limits {
    static constexpr std::size_t kMaxFileBytes = 8u << 20;
    static constexpr std::size_t kMaxInputs = 200000;
    // Four hours of 1/60 s steps.
    static constexpr std::int64_t kMaxSteps = 4LL * 60 * 60 * 60;
    static constexpr std::size_t kMaxFields = 4096;
    static constexpr std::size_t kMaxTextBytes = 4096;
};

// A value the day starts from or ends with: flags, numbers (enums as their number), text.
using FieldValue = std::variant<bool, std::int64_t, double, std::string>;

struct NamedValue {
    std::string name;  // "Type.field" for the game's fields, the key for stored values
    FieldValue value;
    bool operator==(const NamedValue&) const = default;
};

struct StoredEntry {
    std::string key;
    core::StoredValue value;
    bool operator==(const StoredEntry&) const = default;
};

struct InputRecord {
    std::int64_t step = 0;  // 1 for the day's first frame
    core::InputEvent event;
};

// How a day ended, and what it ended with.
struct Outcome {
    enum class Ending : std::uint8_t { Ended, Left, Unfinished };
    Ending ending = Ending::Unfinished;
    std::int64_t steps = 0;  // frames the day ran
    double clock = 0;        // the engine's clock at the end
    std::int64_t score = 0;  // the endless day's seconds; 0 for a story day
    std::vector<NamedValue> values;
    bool operator==(const Outcome&) const = default;
};

struct Replay {
    std::string version;  // of the rules that decide a day (gameVersion())
    std::string scene{kDayScene};
    std::int64_t stage = 0;
    double step = 1.0 / 60.0;
    std::string language = "en";
    core::Random::State random;
    double clock = 0;                 // the engine's clock when the day began
    std::int64_t frame = 0;           // its frame count
    core::Vec2 pointer{};             // where the last press landed
    std::vector<NamedValue> fields;   // every class-wide field of the game
    std::vector<StoredEntry> stored;  // every stored value (preferences)
    std::vector<InputRecord> inputs;  // in step order
    Outcome outcome;
};

const char* endingName(Outcome::Ending e);

}  // namespace replay
