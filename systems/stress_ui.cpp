#include "systems/stress_ui.h"

#include "core/engine.h"
#include "core/registry.h"
#include "game/ended_day.h"
#include "game/game_manager.h"
#include "state/game_state.h"

namespace systems {

namespace {

using game::PlayingState;

// Change of the level per step for each activity; false for a value that has none.
bool stressRate(PlayingState s, float& rate) {
    switch (s) {
        case PlayingState::PlayingComputer:
        case PlayingState::PlayingPhone:
            rate = -0.05f;
            return true;
        case PlayingState::Sleeping:
            rate = -0.1f;
            return true;
        case PlayingState::Drawing:
            rate = -0.025f;
            return true;
        case PlayingState::Studying:
            rate = 0.075f;
            return true;
    }
    return false;
}

}  // namespace

void StressUI::start() {
    state::DayState& day = state::day(engine());
    if (Stress) {
        Stress.object()->setActive(true);
        Stress->setMax(10);
    }
    day.lastStressTime = engine().time();
    day.StressNum = 5.0f;
    if (Stress) Stress->setValue(day.StressNum);
    day.mosActive = false;
}

void StressUI::update() {
    state::DayState& day = state::day(engine());
    auto* gm = game::GameManager::instance(engine());
    if (!gm || !Stress) return;
    Stress->setValue(day.StressNum);
    // The bar's clamped reading decides, so the day ends on the frame after the step that
    // filled it.
    if (Stress->value() >= 10) gm->setGameover();
    if (gm->state() == game::State::Gameover) return;

    PlayingState activity = gm->playingState();
    float rate = 0;
    if (!stressRate(activity, rate)) return;

    float now = engine().time();
    if (now >= day.lastStressTime + StressUpTime) {
        day.lastStressTime = now;
        day.StressNum += rate;
        mosqutioActive();
        // Resting never drives stress below zero; a negative level left by a fruit while
        // studying is not floored, studying works its way up from there.
        if (activity != PlayingState::Studying && day.StressNum <= 0) day.StressNum = 0;
    }
}

bool StressUI::still() const {
    // A lost day raises no stress: the bar only shows the level.
    return Stress && game::dayLost(engine()) &&
           game::gaugeReads(*Stress.get(), state::day(engine()).StressNum);
}

void StressUI::mosqutioActive() {
    state::DayState& day = state::day(engine());
    if (day.mosActive) day.StressNum += 0.025f;
}

void StressUI::describe(core::Registry& registry) {
    registry.add<StressUI>("StressUI")
        .field("Stress", &StressUI::Stress)
        .field("StressUpTime", &StressUI::StressUpTime)
        .classField("StressNum", &state::DayState::StressNum)
        .classField("mosActive", &state::DayState::mosActive)
        .classField("lastStressTime", &state::DayState::lastStressTime);
}

}  // namespace systems
