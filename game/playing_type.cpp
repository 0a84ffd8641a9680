#include "game/playing_type.h"

#include <string>

#include "core/engine.h"
#include "core/registry.h"
#include "core/saturating.h"
#include "game/game_manager.h"
#include "game/progress.h"
#include "game/stage.h"
#include "rules/stage_numbers.h"
#include "save/keys.h"
#include "services/game_services.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"

namespace game {

namespace {

constexpr float kMealFullness = 5.0f;

}  // namespace

void PlayingType::OnBtnClick() {
    state::DayState& day = state::day(engine());
    GameManager* gm = GameManager::instance(engine());
    // Every activity button also takes back an Answer pressed since the last frame.
    auto activity = [gm](void (GameManager::*setter)()) {
        if (!gm) return;
        gm->Answering = false;
        (gm->*setter)();
    };
    switch (playingType) {
        case Playing::PlayingComputer:
            activity(&GameManager::setPlayingComputer);
            // Shown whatever the setter did, also when he only began to wake up.
            core::setActive(angry, true);
            break;
        case Playing::PlayingPhone:
            activity(&GameManager::setPlayingPhone);
            core::setActive(laughing, true);
            break;
        case Playing::Drawing:
            activity(&GameManager::setDrawing);
            break;
        case Playing::Sleeping:
            activity(&GameManager::setSleeping);
            break;
        case Playing::Retry:
            engine().loadScene("InGame");
            if (gm) gm->Answering = false;
            break;
        case Playing::Answer:
            if (gm) gm->Answering = true;
            break;
        // One answer per prompt: a second click that lands before the prompt closes (two in
        // one frame) must not count the meal twice.
        case Playing::Yes:
            if (day.mealTime) joinMeal();
            break;
        case Playing::No:
            if (day.mealTime) skipMeal();
            break;
        case Playing::Pause:
            core::setActive(Systems, true);
            break;
        case Playing::Continue:
            state::session(engine()).playContinue = true;
            break;
        case Playing::GoToMain:
            engine().loadScene("StageSelect");
            break;
        case Playing::NextStage:
            nextStage();
            break;
        case Playing::Studying:
        default:
            activity(&GameManager::setStudying);
            break;
    }
}

void PlayingType::joinMeal() {
    state::DayState& day = state::day(engine());
    day.yes = true;
    day.hungryNum += kMealFullness;
    day.mealTime = false;
    day.btncnt = 0;
    int meals = save::increment(engine().prefs(), save::kMeal);
    engine().log().line("MEAL:" + std::to_string(meals));
    engine().services().reportProgress(state::gpgsIds(engine()).achievement_yummy,
                                       countProgress(meals, state::session(engine()).eatmeal));
}

void PlayingType::skipMeal() {
    state::DayState& day = state::day(engine());
    day.mealTime = false;
    day.btncnt = 0;
    // Skipping the meal also ends a food coma at once.
    day.fullSleep = false;
    int skipped = save::increment(engine().prefs(), save::kNoMeal);
    engine().services().reportProgress(state::gpgsIds(engine()).achievement_pro_starver,
                                       countProgress(skipped, state::session(engine()).starve));
}

void PlayingType::nextStage() {
    state::SessionState& session = state::session(engine());
    // The last stage is played again; elsewhere one button raises the stage once, however
    // often it is pressed.
    if (session.stageDifficulty != rules::kLastStoryStage && !btncnt) {
        session.stageDifficulty = core::saturatingAdd(session.stageDifficulty, 1);
        btncnt = true;
    }
    if (session.stageDifficulty > rules::kFirstStoryStage &&
        session.stageDifficulty <= rules::kLastStoryStage)
        session.SceneNum = session.stageDifficulty;
    core::setActive(scenarioCanvas, true);
    core::setActive(Hide, false);
}

void PlayingType::describe(core::Registry& registry) {
    registry.add<PlayingType>("PlayingType")
        .field("playingType", &PlayingType::playingType)
        .field("laughing", &PlayingType::laughing)
        .optional()
        .field("angry", &PlayingType::angry)
        .optional()
        .field("Systems", &PlayingType::Systems)
        .optional()
        .field("scenarioCanvas", &PlayingType::scenarioCanvas)
        .optional()
        .field("Hide", &PlayingType::Hide)
        .optional()
        .state("btncnt", &PlayingType::btncnt)
        .classField("eatmeal", &state::SessionState::eatmeal)
        .classField("starve", &state::SessionState::starve)
        .method("OnBtnClick", &PlayingType::OnBtnClick);
}

}  // namespace game
