#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/session/shared_data.h"
#include "replay/replay.h"

namespace core {
class Registry;
}
namespace replay {
class Recorder;
}

namespace app {

struct DayCheck {
    enum class Verdict { Matches, Differs, Refused };
    Verdict verdict = Verdict::Refused;
    replay::Outcome replayed;
    std::string message;  // why it was refused, or how the outcomes differ
};

// The outcome a session's recorder reached playing `r` once its last step has run (or the day
// ended sooner): a day still under way there ends as the recording did when that was left or
// cut off from outside.
replay::Outcome playedOutcome(replay::Recorder& recorder, const replay::Replay& r);

// Plays a recorded day again in a fresh headless session of its own (nothing saved, no sound,
// no window) and compares the outcome with the recorded one. Sessions share no state, so days
// may be checked one after another in one process. A replay of another version is refused.
// `shared`, the sound recipes and scenes of gameData read once, spares each check reading and
// parsing them again (most of what a check costs before its first step).
DayCheck replayDay(const replay::Replay& r, const std::string& gameData,
                   const std::function<void(core::Registry&)>& registerTypes,
                   const SharedData& shared);
// The same with only the sound recipes read once (or none).
DayCheck replayDay(const replay::Replay& r, const std::string& gameData,
                   const std::function<void(core::Registry&)>& registerTypes,
                   std::shared_ptr<const synth::SoundBank> sounds = {});

}  // namespace app
