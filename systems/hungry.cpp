#include "systems/hungry.h"

#include <algorithm>

#include "core/engine.h"
#include "core/registry.h"
#include "game/day_buttons.h"
#include "game/ended_day.h"
#include "game/game_manager.h"
#include "save/keys.h"
#include "state/game_state.h"
#include "systems/game_system_pause.h"
#include "systems/time_system.h"

namespace systems {

namespace {

// Where overeating leaves fullness until the next hunger step: above the gauge's top.
constexpr float kOverfull = 11.0f;

void showActionButtons(std::vector<core::ObjectRef>& buttons, bool on) {
    std::size_t n = std::min(buttons.size(), game::kActionButtons);
    for (std::size_t i = 0; i < n; ++i)
        core::setActive(buttons[i], on);
}

}  // namespace

void Hungry::start() {
    state::DayState& day = state::day(engine());
    if (hungry) {
        hungry.object()->setActive(true);
        hungry->setMax(10);
    }
    day.lastHungryTime = engine().time();
    day.hungryNum = 10.0f;
    if (hungry) hungry->setValue(day.hungryNum);
    day.fruitTime = false;
    day.fullSleep = false;
    fullsleepDuring = 7.0f;
    fruitFull = false;
}

void Hungry::update() {
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    auto* gm = game::GameManager::instance(engine());
    if (!gm || !hungry) return;
    hungry->setValue(day.hungryNum);

    // The pause ended the running coma with our object; start again with what was left of it.
    if (session.hungrypauseBool) {
        if (day.fullSleep) {
            float left = lasttime - (session.pauseTime1 - fullSleeptime);
            startRoutine(fullsleep(std::max(left, 0.0f)));
        }
        session.hungrypauseBool = false;
    }

    // Overeating: the gauge shows full, and fullness stays above it until the next hunger step,
    // so a coma starts on every frame until then. A fruit never starts one, not even on the
    // frames after it while its overfill stands (he would doze off with the visitor still at
    // the open door); a meal on top of it does.
    if (day.hungryNum > 10) {
        bool fruitOnly = day.fruitTime || (fruitFull && day.hungryNum == kOverfull);
        day.hungryNum = kOverfull;
        hungry->setValue(day.hungryNum);
        // A lost day starts no coma: its end would bring the action buttons back onto the
        // game-over panel.
        if (!fruitOnly && gm->state() != game::State::Gameover)
            startRoutine(fullsleep(fullsleepDuring));
        fruitFull = fruitOnly;
        day.fruitTime = false;
    } else {
        fruitFull = false;
    }

    float now = engine().time();
    if (now >= day.lastHungryTime + hungryTime && gm->state() != game::State::Gameover) {
        day.lastHungryTime = now;
        day.hungryNum -= 1.5f;
        hungry->setValue(day.hungryNum);
        if (hungry->value() == 0) gm->setGameover();
        day.fruitTime = false;
    }
}

core::Routine Hungry::fullsleep(float duration) {
    state::DayState& day = state::day(engine());
    day.fullSleep = true;
    showActionButtons(button, false);
    if (auto* gm = game::GameManager::instance(engine())) gm->setSleeping();
    lasttime = duration;
    fullSleeptime = engine().time();
    co_await wait(duration);
    // A day lost during the coma keeps its panel clear of the action buttons.
    if (!game::dayLost(engine())) {
        showActionButtons(button, true);
        if (day.warning && !button.empty()) core::setActive(button[0], false);
    }
    day.fullSleep = false;
}

bool Hungry::still() const {
    // A lost day: no hunger step comes and no coma starts; the gauge only shows the level.
    const state::DayState& day = state::day(engine());
    if (!hungry || !game::dayLost(engine()) || state::session(engine()).hungrypauseBool)
        return false;
    return game::gaugeReads(*hungry.get(), day.hungryNum > 10 ? kOverfull : day.hungryNum);
}

void Hungry::describe(core::Registry& registry) {
    registry.add<Hungry>("Hungry")
        .field("hungry", &Hungry::hungry)
        .field("hungryTime", &Hungry::hungryTime)
        .field("button", &Hungry::button)
        .atLeast(game::kActionButtons)
        .state("fullSleeptime", &Hungry::fullSleeptime)
        .state("fullsleepDuring", &Hungry::fullsleepDuring)
        .state("lasttime", &Hungry::lasttime)
        .state("fruitFull", &Hungry::fruitFull)
        .classField("hungryNum", &state::DayState::hungryNum)
        .classField("fruitTime", &state::DayState::fruitTime)
        .classField("fullSleep", &state::DayState::fullSleep)
        .classField("lastHungryTime", &state::DayState::lastHungryTime);
}

// ---------------------------------------------------------------- snacks

void Snack::start() {
    state::DayState& day = state::day(engine());
    snacktime = 5.0f;
    day.lastSnack = engine().time();
    day.snackClick = false;
    if (audioSource) audioSource->setVolume(save::read(engine().prefs(), save::kSoundEffectVol));
}

void Snack::update() {
    state::DayState& day = state::day(engine());
    auto* gm = game::GameManager::instance(engine());
    if (!gm) return;
    // The item cannot play its own sound: it is hidden the moment it is eaten.
    if (day.snackClick) {
        if (audioSource) audioSource->playOneShot(clip);
        day.snackClick = false;
    }
    if (gm->state() != game::State::Gameover) {
        if (engine().time() >= day.lastSnack + snacktime) startRoutine(mosquito());
    } else {
        core::setActive(snack, false);
    }
}

core::Routine Snack::mosquito() {
    state::day(engine()).lastSnack = engine().time();
    auto& random = engine().random();
    float x = random.range(positionXmin, positionXmax);
    float y = random.range(positionYmin, positionYmax);
    if (auto* item = snack.get()) {
        item->setAbsolutePosition({x, y, 0});
        item->setActive(true);
    }
    co_await wait(2.0f);
    core::setActive(snack, false);
}

bool Snack::still() const {
    // A lost day hides the snack and starts no other.
    return game::dayLost(engine()) && !state::day(engine()).snackClick &&
           game::activeAs(snack, false);
}

void Snack::describe(core::Registry& registry) {
    registry.add<Snack>("Snack")
        .field("snack", &Snack::snack)
        .state("snacktime", &Snack::snacktime)
        .field("positionXmin", &Snack::positionXmin)
        .field("positionXmax", &Snack::positionXmax)
        .field("positionYmin", &Snack::positionYmin)
        .field("positionYmax", &Snack::positionYmax)
        .field("audioSource", &Snack::audioSource)
        .field("clip", &Snack::clip)
        .classField("lastSnack", &state::DayState::lastSnack)
        .classField("snackClick", &state::DayState::snackClick);
}

void SnackItem::onTouch() {
    state::DayState& day = state::day(engine());
    // A snack tops the boy up but never sends him into a food coma.
    if (day.hungryNum < 9.0f)
        day.hungryNum += 1.0f;
    else
        day.hungryNum = 10.0f;
    day.snackClick = true;
    core::setActive(snack, false);
}

void SnackItem::describe(core::Registry& registry) {
    registry.add<SnackItem>("SnackItem").field("snack", &SnackItem::snack);
}

}  // namespace systems
