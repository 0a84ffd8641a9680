#include "systems/angry.h"

#include "core/engine.h"
#include "core/registry.h"
#include "game/ended_day.h"
#include "game/game_manager.h"
#include "state/game_state.h"

namespace systems {

namespace {

using game::PlayingState;

void startGauge(core::PartRef<core::Slider>& gauge, core::Engine& engine, float& level,
                float& last) {
    if (gauge) {
        gauge.object()->setActive(true);
        gauge->setMax(10);
    }
    last = engine.time();
    level = 0;
    if (gauge) gauge->setValue(level);
}

// One frame of a gauge that fills during its own activity and drains outside it. The drain
// is per frame and the fill per step, so outside its activity the net change depends on the
// frame rate; at 60 frames a second it drains.
void runGauge(core::PartRef<core::Slider>& gauge, core::Engine& engine, PlayingState activity,
              float& level, float& last, float interval) {
    auto* gm = game::GameManager::instance(engine);
    if (!gm || !gauge) return;
    if (gm->playingState() != activity) {
        gauge.object()->setActive(false);
        if (level >= 0) level -= 0.03f;
        gauge->setValue(level);
    }
    float now = engine.time();
    if (now >= last + interval && gm->state() != game::State::Gameover) {
        last = now;
        level += 0.15f;
        gauge->setValue(level);
        if (gauge->value() >= 10) gm->setGameover();
    }
}

// A lost day raises no gauge: the boy's own activity's gauge stands still, another's is hidden
// and only falls out of sight.
bool gaugeStill(const core::PartRef<core::Slider>& gauge, core::Engine& engine,
                PlayingState activity) {
    const auto* gm = game::GameManager::instance(engine);
    if (!gauge || !game::dayLost(engine)) return false;
    return gm->playingState() == activity || !gauge.object()->activeSelf();
}

}  // namespace

void Angry::start() {
    state::DayState& day = state::day(engine());
    startGauge(angry, engine(), day.angryNum, day.lastangryTime);
}

void Angry::update() {
    state::DayState& day = state::day(engine());
    runGauge(angry, engine(), PlayingState::PlayingComputer, day.angryNum, day.lastangryTime,
             angryTime);
}

bool Angry::still() const {
    return gaugeStill(angry, engine(), PlayingState::PlayingComputer);
}

void Angry::describe(core::Registry& registry) {
    registry.add<Angry>("Angry")
        .field("angry", &Angry::angry)
        .field("angryTime", &Angry::angryTime)
        .classField("angryNum", &state::DayState::angryNum)
        .classField("lastangryTime", &state::DayState::lastangryTime);
}

void Laughing::start() {
    startGauge(laughing, engine(), laughingNum, state::day(engine()).lastlaughingTime);
}

void Laughing::update() {
    runGauge(laughing, engine(), PlayingState::PlayingPhone, laughingNum,
             state::day(engine()).lastlaughingTime, laughingTime);
}

bool Laughing::still() const {
    return gaugeStill(laughing, engine(), PlayingState::PlayingPhone);
}

void Laughing::describe(core::Registry& registry) {
    registry.add<Laughing>("Laughing")
        .field("laughing", &Laughing::laughing)
        .field("laughingTime", &Laughing::laughingTime)
        .state("laughingNum", &Laughing::laughingNum)
        .classField("lastlaughingTime", &state::DayState::lastlaughingTime);
}

}  // namespace systems
