#include "systems/game_system_pause.h"

#include <algorithm>

#include "core/engine.h"
#include "core/registry.h"
#include "game/game_manager.h"
#include "state/game_state.h"
#include "systems/angry.h"
#include "systems/hungry.h"
#include "systems/mosquito.h"
#include "systems/stress_ui.h"
#include "systems/time_system.h"

namespace systems {

namespace {

void showAll(std::vector<core::ObjectRef>& list, bool on) {
    for (auto& o : list)
        core::setActive(o, on);
}

// The engine clock runs on through a pause, so every timer of the day moves by the pause's
// length and nothing falls due because of it.
void shiftTimers(core::Engine& engine, float d) {
    state::DayState& day = state::day(engine);
    state::SessionState& session = state::session(engine);
    for (float* t : {&day.lastFamilySpawn, &session.t1, &day.doorOpeningTime, &day.lastHungryTime,
                     &session.lastMealTime, &day.lastTimeNum, &day.lastDifficultyUp, &day.lastSnack,
                     &day.lastmos, &day.lastangryTime, &day.lastlaughingTime, &day.lastStressTime})
        *t += d;
}

}  // namespace

// Hiding the systems ends their timed routines; the flags tell each owner to resume its own.
void GameSystemPause::onEnable() {
    state::SessionState& session = state::session(engine());
    state::day(engine()).pauseBool = true;
    session.hungrypauseBool = true;
    session.challengepause = true;
    showAll(system, false);
    showAll(button, false);
    core::setActive(mos, false);
    core::setActive(snack, false);
    session.pauseTime1 = engine().time();
    core::setActive(Continue, true);
    core::setActive(Main, true);
    core::setActive(Restart, true);
}

void GameSystemPause::update() {
    state::SessionState& session = state::session(engine());
    if (!session.playContinue) return;
    session.pauseTime2 = engine().time();
    shiftTimers(engine(), std::max(session.pauseTime2 - session.pauseTime1, 0.0f));
    showAll(system, true);
    showAll(button, true);
    if (state::day(engine()).warning && !button.empty()) core::setActive(button[0], false);
    core::setActive(me, false);
    session.playContinue = false;
    // The notice's own routine ended with the game manager's object.
    if (auto* gm = game::GameManager::instance(engine())) core::setActive(gm->fruitAlarm, false);
}

void GameSystemPause::describe(core::Registry& registry) {
    registry.add<GameSystemPause>("GameSystemPause")
        .field("Continue", &GameSystemPause::Continue)
        .field("Main", &GameSystemPause::Main)
        .field("Restart", &GameSystemPause::Restart)
        .field("me", &GameSystemPause::me)
        .field("system", &GameSystemPause::system)
        .field("button", &GameSystemPause::button)
        .field("mos", &GameSystemPause::mos)
        .field("snack", &GameSystemPause::snack)
        .classField("playContinue", &state::SessionState::playContinue)
        .classField("pauseTime1", &state::SessionState::pauseTime1)
        .classField("pauseTime2", &state::SessionState::pauseTime2)
        .classField("pauseBool", &state::DayState::pauseBool)
        .classField("hungrypauseBool", &state::SessionState::hungrypauseBool)
        .classField("challengepause", &state::SessionState::challengepause);
}

}  // namespace systems
