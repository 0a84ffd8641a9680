#pragma once

#include <array>
#include <string>
#include <string_view>

#include "save/keys.h"
#include "state/gpgs_ids.h"
#include "state/session_state.h"

namespace core {
class Prefs;
}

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
    // Its progress goes to the service each time the challenge screen opens (the others are
    // reported where they happen, in the day).
    bool reportedByScreen;
};

inline constexpr std::size_t kChallengeCount = 18;

// The eighteen challenges, in their numbering (challenge n at index n - 1).
const std::array<Challenge, kChallengeCount>& catalogue();

// The challenge whose item has this name; nullptr for any other name.
const Challenge* challengeOfItem(std::string_view item);

// How far a time or count challenge is, in percent of its target, neither cut nor capped (the
// rate the screen shows is cut to a whole percent and capped at 100); 0 for a stage.
float rateOf(const Challenge& c, const core::Prefs& prefs, const state::SessionState& session);
// Done: a stage cleared, or a rate that reads 100 once cut to a whole percent.
bool isComplete(const Challenge& c, const core::Prefs& prefs, const state::SessionState& session);
// The progress the service is told for a challenge the screen reports.
double reportedProgress(const Challenge& c, const core::Prefs& prefs,
                        const state::SessionState& session);

}  // namespace challenges
