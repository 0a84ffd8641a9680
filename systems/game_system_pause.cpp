#include "systems/game_system_pause.h"

#include <algorithm>

#include "core/engine.h"
#include "core/registry.h"
#include "game/game_manager.h"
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
void shiftTimers(float d) {
    using game::GameManager;
    GameManager::lastFamilySpawn += d;
    GameManager::t1 += d;
    GameManager::doorOpeningTime += d;
    Hungry::lastHungryTime += d;
    TimeSystem::lastMealTime += d;
    TimeSystem::lastTimeNum += d;
    TimeSystem::lastDifficultyUp += d;
    Snack::lastSnack += d;
    Mosquito::lastmos += d;
    Angry::lastangryTime += d;
    Laughing::lastlaughingTime += d;
    StressUI::lastStressTime += d;
}

}  // namespace

// Hiding the systems ends their timed routines; the flags tell each owner to resume its own.
void GameSystemPause::onEnable() {
    pauseBool = true;
    hungrypauseBool = true;
    challengepause = true;
    showAll(system, false);
    showAll(button, false);
    core::setActive(mos, false);
    core::setActive(snack, false);
    pauseTime1 = engine().time();
    core::setActive(Continue, true);
    core::setActive(Main, true);
    core::setActive(Restart, true);
}

void GameSystemPause::update() {
    if (!playContinue) return;
    pauseTime2 = engine().time();
    shiftTimers(std::max(pauseTime2 - pauseTime1, 0.0f));
    showAll(system, true);
    showAll(button, true);
    if (TimeSystem::warning && !button.empty()) core::setActive(button[0], false);
    core::setActive(me, false);
    playContinue = false;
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
        .classField("playContinue", &GameSystemPause::playContinue)
        .classField("pauseTime1", &GameSystemPause::pauseTime1)
        .classField("pauseTime2", &GameSystemPause::pauseTime2)
        .classField("pauseBool", &GameSystemPause::pauseBool)
        .classField("hungrypauseBool", &GameSystemPause::hungrypauseBool)
        .classField("challengepause", &GameSystemPause::challengepause);
}

}  // namespace systems
