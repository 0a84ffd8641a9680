#include "systems/father_event.h"

#include "core/engine.h"
#include "core/registry.h"
#include "core/saturating.h"
#include "game/game_manager.h"
#include "state/game_state.h"

namespace systems {

// Every visit of the father starts a fresh dance: the count and the tune are drawn anew.
void FatherEvent::onEnable() {
    cnt = 0;
    core::setActive(backgroundMusic, false);
    if (engine().random().range(0, 10) == 0)
        core::setActive(fatherEventAudioClub, true);
    else
        core::setActive(fatherEventAudioGoosoo, true);
}

void FatherEvent::onTouch() {
    cnt = core::saturatingAdd(cnt, 1);
    if (audioSource) audioSource->playOneShot(fatherPushing);
}

void FatherEvent::update() {
    state::DayState& day = state::day(engine());
    if (cnt < state::tuning(engine()).pushingNum) return;
    core::setActive(father, false);
    cnt = 0;
    // The next knock is counted from the moment he leaves.
    day.lastFamilySpawn = engine().time();
    day.next = true;
    if (auto* gm = game::GameManager::instance(engine())) gm->visiting = false;
    core::setActive(fatherEventAudioClub, false);
    core::setActive(fatherEventAudioGoosoo, false);
    core::setActive(backgroundMusic, true);
}

void FatherEvent::onDestroy() {
    engine().resources().releaseUnused();
}

void FatherEvent::describe(core::Registry& registry) {
    registry.add<FatherEvent>("FatherEvent")
        .field("father", &FatherEvent::father)
        .field("audioSource", &FatherEvent::audioSource)
        .field("fatherPushing", &FatherEvent::fatherPushing)
        .field("fatherEventAudioClub", &FatherEvent::fatherEventAudioClub)
        .field("fatherEventAudioGoosoo", &FatherEvent::fatherEventAudioGoosoo)
        .field("backgroundMusic", &FatherEvent::backgroundMusic)
        .state("cnt", &FatherEvent::cnt)
        .classField("pushingNum", &state::Tuning::pushingNum);
}

}  // namespace systems
