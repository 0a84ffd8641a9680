#include "lab/greedy_policy.h"

namespace lab {

namespace {
// An answer after one second costs the phone; he moves just in time, from his game to his books.
constexpr double kStudyAfterKnock = 0.7, kAnswerBy = 0.85;
constexpr float kLeaveBar = 8.5f, kBackToBar = 6.0f;
constexpr float kNapFrom = 8.0f;
constexpr float kMealRoom = 5.5f;
}  // namespace

Control GreedyPolicy::play(const Sight& s) const {
    if (s.stress >= kNapFrom) return Control::Sleep;
    if (auto game = memory_.game(s, kLeaveBar, kBackToBar)) return *game;
    if (looksLike(s.look, Control::Sleep)) return Control::Sleep;
    return Control::Draw;
}

Press GreedyPolicy::decide(const Sight& s) {
    memory_.see(s);
    if (s.sees(Sign::DayLost) || s.sees(Sign::DayCleared)) return {};
    if (s.canPress(Control::MealYes))
        return press(s.hunger <= kMealRoom ? Control::MealYes : Control::MealNo);
    if (!s.sees(Sign::Knock))
        knockSeen_ = -1;
    else if (knockSeen_ < 0)
        knockSeen_ = s.now;
    const double waited = knockSeen_ < 0 ? 0 : s.now - knockSeen_;
    // A knock leaves time; a door flying open or anyone in the room does not.
    const bool knockOnly = s.sees(Sign::Knock) && !s.sees(Sign::SuddenOpen) &&
                           !s.sees(Sign::DoorOpen) && !s.sees(Sign::MomInRoom) &&
                           !s.sees(Sign::SisterInRoom) && !s.sees(Sign::DogInRoom) &&
                           !s.sees(Sign::FatherDancing);
    const bool mustStudy = s.visitOn() && (!knockOnly || waited >= kStudyAfterKnock);
    if (mustStudy && s.look != Look::Studying && s.canPress(Control::Study))
        return press(Control::Study);
    if (s.sees(Sign::Knock) && s.look == Look::Studying && waited >= kAnswerBy &&
        s.canPress(Control::Answer))
        return press(Control::Answer);
    if (s.canPress(Control::Father)) return press(Control::Father);
    if (s.canPress(Control::Mosquito)) return press(Control::Mosquito);
    if (s.canPress(Control::Snack)) return press(Control::Snack);
    if (s.visitOn() && !knockOnly) return {};
    if (mustStudy) return {};
    const Control want = play(s);
    if (looksLike(s.look, want) || !s.canPress(want)) return {};
    return press(want);
}

}  // namespace lab
