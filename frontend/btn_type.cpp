#include "frontend/btn_type.h"

#include "core/engine.h"
#include "core/registry.h"
#include "game/stage.h"
#include "rules/stage_numbers.h"
#include "save/keys.h"
#include "state/game_state.h"

namespace frontend {

namespace {

// The locked shake: offsets left and right in virtual pixels, one per step, fading out.
constexpr float kShakeStep = 0.04f;
constexpr float kShake[] = {-14, 14, -10, 10, -5, 5, 0};

bool cleared(const core::Engine& engine, int stage) {
    return save::read(engine.prefs(), save::stageClear(stage)) == save::kClearValue;
}

}  // namespace

bool stageOpen(const core::Engine& engine, int stage) {
    return stage == rules::kFirstStoryStage || cleared(engine, stage - 1);
}

void BtnType::OnBtnClick() {
    core::Engine& e = engine();
    const auto type = static_cast<std::int32_t>(currentType);
    const auto stage1 = static_cast<std::int32_t>(BTNType::Stage1);
    switch (currentType) {
        case BTNType::Start:
            e.loadScene("StageSelect");
            break;
        case BTNType::Option:
            e.loadScene("Option");
            break;
        case BTNType::Challenge:
            e.loadScene("Challenge");
            break;
        case BTNType::Back:
            e.loadScene("Main");
            break;
        case BTNType::Stage1:
        case BTNType::Stage2:
        case BTNType::Stage3:
        case BTNType::Stage4:
        case BTNType::Stage5:
        case BTNType::Stage6:
        case BTNType::Stage7:
            if (stageOpen(e, type - stage1 + 1))
                chooseStage(type - stage1 + 1);
            else
                refuse();
            break;
        case BTNType::Infinity:
            // Straight into the day: no story and no tutorial before the endless mode.
            if (cleared(e, rules::kEndlessUnlockStage)) {
                e.loadScene("InGame");
                state::session(engine()).stageDifficulty = rules::kEndlessStage;
            } else {
                refuse();
            }
            break;
        case BTNType::Tutorial:
            e.loadScene("Tutorial");
            break;
        case BTNType::Credit:
            e.loadScene("Credit");
            break;
    }
}

void BtnType::chooseStage(int stage) {
    state::session(engine()).stageDifficulty = stage;
    state::session(engine()).SceneNum = stage;
    core::setActive(scenarioCanvas, true);
    core::setActive(stageSelect, false);
}

void BtnType::refuse() {
    if (core::AudioSource* sound = lockedSound.get()) sound->play();
    // A press during a shake starts it again from home, never from an offset.
    if (shaking_) object().position = home_;
    stopAllRoutines();
    startRoutine(shake());
}

core::Routine BtnType::shake() {
    shaking_ = true;
    home_ = object().position;
    for (float dx : kShake) {
        object().position = {home_.x + dx, home_.y, home_.z};
        co_await wait(kShakeStep);
    }
    object().position = home_;
    shaking_ = false;
}

void BtnType::onDisable() {
    if (!shaking_) return;
    object().position = home_;
    shaking_ = false;
}

void BtnType::describe(core::Registry& registry) {
    registry.addEnum<BTNType>("BTNType", {{"Start", 0},
                                          {"Option", 1},
                                          {"Challenge", 2},
                                          {"Back", 3},
                                          {"Stage1", 4},
                                          {"Stage2", 5},
                                          {"Stage3", 6},
                                          {"Stage4", 7},
                                          {"Stage5", 8},
                                          {"Stage6", 9},
                                          {"Stage7", 10},
                                          {"Infinity", 11},
                                          {"Tutorial", 12},
                                          {"Credit", 13}});
    registry.add<BtnType>("BtnType")
        .field("currentType", &BtnType::currentType)
        .field("scenarioCanvas", &BtnType::scenarioCanvas)
        .optional()
        .field("stageSelect", &BtnType::stageSelect)
        .optional()
        .field("lockedSound", &BtnType::lockedSound)
        .optional()
        .state("shaking", &BtnType::shaking_)
        .method("OnBtnClick", &BtnType::OnBtnClick);
}

}  // namespace frontend
