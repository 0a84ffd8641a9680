#include "systems/mosquito.h"

#include "core/engine.h"
#include "core/registry.h"
#include "core/saturating.h"
#include "game/ended_day.h"
#include "game/game_manager.h"
#include "save/keys.h"
#include "state/game_state.h"
#include "systems/stress_ui.h"

namespace systems {

void Mosquito::start() {
    state::DayState& day = state::day(engine());
    day.going = false;
    mostime = static_cast<float>(engine().random().range(1, 4));
    day.lastmos = engine().time();
    core::setActive(MosquitoAudio, false);
    day.mosNum = 0;
    if (audioSource) audioSource->setVolume(save::read(engine().prefs(), save::kSoundEffectVol));
}

void Mosquito::update() {
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    auto* gm = game::GameManager::instance(engine());
    if (!gm) return;
    // The mosquito is hidden by the touch that catches it, so its sound is played from here.
    if (session.mosTouch) {
        if (audioSource) audioSource->playOneShot(audioClip);
        session.mosTouch = false;
    }
    bool lost = gm->state() == game::State::Gameover;
    if (!lost && day.going) {
        core::setActive(MosquitoAudio, true);
        day.mosActive = true;
        if (engine().time() >= day.lastmos + mostime) startRoutine(mosquito());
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

bool Mosquito::still() const {
    // A lost day silences the mosquito and sends no other.
    return game::dayLost(engine()) && !state::session(engine()).mosTouch &&
           game::activeAs(MosquitoAudio, false);
}

void MosquitoSprite::update() {
    state::DayState& day = state::day(engine());
    if (cnt < state::tuning(engine()).catchMos) return;
    day.mosActive = false;
    core::setActive(mosAudio, false);
    cnt = 0;
    day.going = false;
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
