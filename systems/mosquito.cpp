#include "systems/mosquito.h"

#include "core/engine.h"
#include "core/registry.h"
#include "core/saturating.h"
#include "game/game_manager.h"
#include "save/keys.h"
#include "state/game_state.h"
#include "systems/stress_ui.h"

namespace systems {

void Mosquito::start() {
    state::day(engine()).going = false;
    mostime = static_cast<float>(engine().random().range(1, 4));
    state::day(engine()).lastmos = engine().time();
    core::setActive(MosquitoAudio, false);
    state::day(engine()).mosNum = 0;
    if (audioSource) audioSource->setVolume(save::read(engine().prefs(), save::kSoundEffectVol));
}

void Mosquito::update() {
    auto* gm = game::GameManager::instance(engine());
    if (!gm) return;
    // The mosquito is hidden by the touch that catches it, so its sound is played from here.
    if (state::session(engine()).mosTouch) {
        if (audioSource) audioSource->playOneShot(audioClip);
        state::session(engine()).mosTouch = false;
    }
    bool lost = gm->state() == game::State::Gameover;
    if (!lost && state::day(engine()).going) {
        core::setActive(MosquitoAudio, true);
        state::day(engine()).mosActive = true;
        if (engine().time() >= state::day(engine()).lastmos + mostime) startRoutine(mosquito());
    }
    if (lost) core::setActive(MosquitoAudio, false);
}

core::Routine Mosquito::mosquito() {
    state::day(engine()).lastmos = engine().time();
    auto& random = engine().random();
    mostime = static_cast<float>(random.range(2, 5));
    float x = random.range(positionXmin, positionXmax);
    float y = random.range(positionYmin, positionYmax);
    if (auto* m = mos.get()) {
        m->setAbsolutePosition({x, y, 0});
        m->setActive(true);
    }
    co_await wait(1.0f);
    core::setActive(mos, false);
}

void Mosquito::describe(core::Registry& registry) {
    registry.add<Mosquito>("Mosquito")
        .field("mos", &Mosquito::mos)
        .field("positionXmin", &Mosquito::positionXmin)
        .field("positionXmax", &Mosquito::positionXmax)
        .field("positionYmin", &Mosquito::positionYmin)
        .field("positionYmax", &Mosquito::positionYmax)
        .field("MosquitoAudio", &Mosquito::MosquitoAudio)
        .field("audioSource", &Mosquito::audioSource)
        .field("audioClip", &Mosquito::audioClip)
        .state("mostime", &Mosquito::mostime)
        .classField("lastmos", &state::DayState::lastmos)
        .classField("going", &state::DayState::going)
        .classField("mosNum", &state::DayState::mosNum)
        .classField("mosProb", &state::Tuning::mosProb);
}

// ---------------------------------------------------------------- the touchable mosquito

// Reset when the mosquito first shows itself, before any touch can reach it: a first-frame
// reset would come after that frame's touches and swallow one.
void MosquitoSprite::awake() {
    cnt = 0;
}

void MosquitoSprite::onTouch() {
    cnt = core::saturatingAdd(cnt, 1);
    state::session(engine()).mosTouch = true;
}

void MosquitoSprite::update() {
    if (cnt < state::tuning(engine()).catchMos) return;
    state::day(engine()).mosActive = false;
    core::setActive(mosAudio, false);
    cnt = 0;
    state::day(engine()).going = false;
    core::setActive(mos, false);
}

void MosquitoSprite::describe(core::Registry& registry) {
    registry.add<MosquitoSprite>("MosquitoSprite")
        .field("mos", &MosquitoSprite::mos)
        .field("mosAudio", &MosquitoSprite::mosAudio)
        .state("cnt", &MosquitoSprite::cnt)
        .classField("mosTouch", &state::SessionState::mosTouch)
        .classField("catchMos", &state::Tuning::catchMos);
}

}  // namespace systems
