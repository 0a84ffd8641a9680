#include "systems/hungry.h"

#include <algorithm>

#include "core/engine.h"
#include "core/registry.h"
#include "game/day_buttons.h"
#include "game/game_manager.h"
#include "save/keys.h"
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
    if (hungry) {
        hungry.object()->setActive(true);
        hungry->setMax(10);
    }
    lastHungryTime = engine().time();
    hungryNum = 10.0f;
    if (hungry) hungry->setValue(hungryNum);
    fruitTime = false;
    fullSleep = false;
    fullsleepDuring = 7.0f;
    fruitFull = false;
}

void Hungry::update() {
    auto* gm = game::GameManager::instance(engine());
    if (!gm || !hungry) return;
    hungry->setValue(hungryNum);

    // The pause ended the running coma with our object; start again with what was left of it.
    if (GameSystemPause::hungrypauseBool) {
        if (fullSleep) {
            float left = lasttime - (GameSystemPause::pauseTime1 - fullSleeptime);
            startRoutine(fullsleep(std::max(left, 0.0f)));
        }
        GameSystemPause::hungrypauseBool = false;
    }

    // Overeating: the gauge shows full, and fullness stays above it until the next hunger step,
    // so a coma starts on every frame until then. A fruit never starts one, not even on the
    // frames after it while its overfill stands (he would doze off with the visitor still at
    // the open door); a meal on top of it does.
    if (hungryNum > 10) {
        bool fruitOnly = fruitTime || (fruitFull && hungryNum == kOverfull);
        hungryNum = kOverfull;
        hungry->setValue(hungryNum);
        if (!fruitOnly) startRoutine(fullsleep(fullsleepDuring));
        fruitFull = fruitOnly;
        fruitTime = false;
    } else {
        fruitFull = false;
    }

    float now = engine().time();
    if (now >= lastHungryTime + hungryTime && gm->state() != game::State::Gameover) {
        lastHungryTime = now;
        hungryNum -= 1.5f;
        hungry->setValue(hungryNum);
        if (hungry->value() == 0) gm->setGameover();
        fruitTime = false;
    }
}

core::Routine Hungry::fullsleep(float duration) {
    fullSleep = true;
    showActionButtons(button, false);
    if (auto* gm = game::GameManager::instance(engine())) gm->setSleeping();
    lasttime = duration;
    fullSleeptime = engine().time();
    co_await wait(duration);
    showActionButtons(button, true);
    if (TimeSystem::warning && !button.empty()) core::setActive(button[0], false);
    fullSleep = false;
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
        .classField("hungryNum", &Hungry::hungryNum)
        .classField("fruitTime", &Hungry::fruitTime)
        .classField("fullSleep", &Hungry::fullSleep)
        .classField("lastHungryTime", &Hungry::lastHungryTime);
}

// ---------------------------------------------------------------- snacks

void Snack::start() {
    snacktime = 5.0f;
    lastSnack = engine().time();
    snackClick = false;
    if (audioSource) audioSource->setVolume(save::read(engine().prefs(), save::kSoundEffectVol));
}

void Snack::update() {
    auto* gm = game::GameManager::instance(engine());
    if (!gm) return;
    // The item cannot play its own sound: it is hidden the moment it is eaten.
    if (snackClick) {
        if (audioSource) audioSource->playOneShot(clip);
        snackClick = false;
    }
    if (gm->state() != game::State::Gameover) {
        if (engine().time() >= lastSnack + snacktime) startRoutine(mosquito());
    } else {
        core::setActive(snack, false);
    }
}

core::Routine Snack::mosquito() {
    lastSnack = engine().time();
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
        .classField("lastSnack", &Snack::lastSnack)
        .classField("snackClick", &Snack::snackClick);
}

void SnackItem::onTouch() {
    // A snack tops the boy up but never sends him into a food coma.
    if (Hungry::hungryNum < 9.0f)
        Hungry::hungryNum += 1.0f;
    else
        Hungry::hungryNum = 10.0f;
    Snack::snackClick = true;
    core::setActive(snack, false);
}

void SnackItem::describe(core::Registry& registry) {
    registry.add<SnackItem>("SnackItem").field("snack", &SnackItem::snack);
}

}  // namespace systems
