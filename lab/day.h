#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lab/sight.h"

namespace core {
class SceneLibrary;
}
namespace synth {
class SoundBank;
}

namespace lab {

// One day to play: which stage, which kind of player, which seed.
struct DayPlan {
    int stage = 1;
    std::string policy;
    std::uint64_t seed = 1;
};

// A press the player made: before frame `frame` (counted from the scene's load) ran.
struct DayInput {
    std::int64_t frame = 0;
    Control control = Control::Study;
};

struct DayResult {
    DayPlan plan;
    std::string outcome;  // "clear", "lost", "timeout" (an endless day that outlasted the cap)
    std::string cause;    // why a lost day was lost, as the game says; "" when it does not say
    std::string clock;    // the day clock's face at the end ("17 : 40", the endless minutes)
    std::optional<long long> score;  // the endless mode's score
    // The levels behind the four gauges at the end; absent where the game shows none.
    std::optional<double> stress, hunger, anger, laugh;
    // The day's manager still shown at the end, so that a script can read its fields (a day
    // lost on the frame a meal falls due ends with it hidden).
    bool managerShown = false;
    std::int64_t frames = 0;  // frames played, the settling frames after the end included
    std::vector<DayInput> inputs;
};

struct DayRules {
    std::string gameData;  // the game's data folder (scenes, story, sounds)
    double step = 1.0 / 60.0;
    // An endless day that goes on this long is stopped and counted apart.
    double capSeconds = 1800;
    bool keepInputs = false;
    // Where the day is written as a replay when it ends; "" writes none.
    std::string recordPath;
    // The data's sound recipes read once for many days; null: each day reads them.
    std::shared_ptr<const synth::SoundBank> sounds;
    // Its scenes parsed once for many days; null: each day reads them.
    std::shared_ptr<const core::SceneLibrary> scenes;
};

// Plays one day in a new session of its own: loads the day's scene at the plan's stage, lets
// the player look and press frame by frame, and stops a few frames after the day is over.
// Throws std::runtime_error when the day cannot be set up (a broken data folder).
DayResult playDay(const DayPlan& plan, const DayRules& rules);

// The frames run after the day's end is first seen, so that the end of the day is shown.
inline constexpr int kSettleFrames = 3;

}  // namespace lab
