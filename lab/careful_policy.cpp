#include "lab/careful_policy.h"

namespace lab {

namespace {
// A bar he leaves before it gets near full, and the level he lets it drain to before coming back.
constexpr float kLeaveBar = 6.0f, kBackToBar = 4.0f;
// A meal adds 5; more than 10 sends him into a food coma.
constexpr float kMealRoom = 5.0f;
constexpr float kSnackRoom = 9.5f;
}  // namespace

Control CarefulPolicy::rest(const Sight& s) const {
    return memory_.game(s, kLeaveBar, kBackToBar).value_or(Control::Draw);
}

Press CarefulPolicy::decide(const Sight& s) {
    memory_.see(s);
    if (s.sees(Sign::DayLost) || s.sees(Sign::DayCleared)) return {};
    if (s.canPress(Control::MealYes))
        return press(s.hunger <= kMealRoom ? Control::MealYes : Control::MealNo);
    const bool visit = s.visitOn();
    if (visit && s.look != Look::Studying && s.canPress(Control::Study))
        return press(Control::Study);
    if (s.sees(Sign::Knock) && s.look == Look::Studying && s.canPress(Control::Answer))
        return press(Control::Answer);
    if (s.canPress(Control::Father)) return press(Control::Father);
    if (s.canPress(Control::Mosquito)) return press(Control::Mosquito);
    if (s.canPress(Control::Snack) && s.hunger < kSnackRoom) return press(Control::Snack);
    if (visit) return {};

    const Control want = rest(s);
    if (looksLike(s.look, want) || !s.canPress(want)) return {};
    return press(want);
}

}  // namespace lab
