#include "game/loss_cause.h"

#include <array>

namespace game {

namespace {

constexpr float kGaugeTop = 10.0f;

constexpr std::array<std::string_view, kLossCauses> kNames{
    "none", "caught", "knockUnanswered", "stress", "laughing", "anger", "hunger", "foodComa"};

}  // namespace

std::string_view lossCauseName(LossCause cause) {
    auto i = static_cast<std::size_t>(cause);
    return i < kNames.size() ? kNames[i] : kNames[0];
}

LossCause lossCauseOf(const DayEndFacts& f) {
    // The dog looks in too, but tells nobody.
    bool seen = (f.doorOpen || f.inRoom) && f.visitor != visitor::Dog;
    if (f.foodComa && (f.knockUnanswered || (seen && f.playing))) return LossCause::foodComa;
    if (f.knockUnanswered) return LossCause::knockUnanswered;
    if (seen && f.playing) return LossCause::caught;
    if (f.stress >= kGaugeTop) return LossCause::stress;
    if (f.laughing >= kGaugeTop) return LossCause::laughing;
    if (f.anger >= kGaugeTop) return LossCause::anger;
    if (f.fullness <= 0) return LossCause::hunger;
    return LossCause::none;
}

}  // namespace game
