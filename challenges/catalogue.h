#pragma once

#include <array>
#include <string>
#include <string_view>

#include "save/keys.h"
#include "state/gpgs_ids.h"
#include "state/session_state.h"

namespace challenges {

// How a challenge's completion is measured.
enum class Measure {
    Stage,         // the stage's key holds "Clear"
    WholeSeconds,  // a stored total of seconds, cut to whole seconds, against a target
    Seconds,       // the same with its fraction (drawing)
    Count,         // a stored count against a target
};

struct Challenge {
    std::string_view item;  // name of its item on the challenge screen
    Measure measure;
    int stage;                                  // Measure::Stage: 1 to 7
    save::RealKey seconds;                      // the time measures
    float state::SessionState::*secondsTarget;  // the target, a class-wide value of the session
    save::IntKey count;                         // Measure::Count
    int state::SessionState::*countTarget;
    std::string state::GPGSIds::*achievement;  // its identifier in state::GPGSIds
    std::string_view nameKorean, nameEnglish;
    std::string_view requirementKorean, requirementEnglish;
};

inline constexpr std::size_t kChallengeCount = 18;

// The eighteen challenges, in their numbering (challenge n at index n - 1).
const std::array<Challenge, kChallengeCount>& catalogue();

// The challenge whose item has this name; nullptr for any other name.
const Challenge* challengeOfItem(std::string_view item);

}  // namespace challenges
