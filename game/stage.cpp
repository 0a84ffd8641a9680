#include "game/stage.h"

#include <array>

#include "core/engine.h"
#include "core/registry.h"
#include "game/game_manager.h"
#include "systems/father_event.h"
#include "systems/mosquito.h"

namespace game {

namespace {

// Visits come more often from stage to stage; the dog and the sister join in stage 3, the
// father in stage 4, the mosquito in stage 5. Stage 10 is the endless mode's starting point.
constexpr std::array<DifficultyRow, 8> kRows{{
    {1, 8.0f, 15.0f, 2.0f, 3.0f, 1, 1, 3.0f, 10, 1, 10, FirstVisit::None},
    {2, 8.0f, 15.0f, 2.0f, 5.0f, 1, 5, 3.0f, 10, 1, 10, FirstVisit::Stage2},
    {3, 7.0f, 13.0f, 3.0f, 5.0f, 3, 5, 3.0f, 10, 1, 10, FirstVisit::Stage3},
    {4, 7.0f, 12.0f, 3.0f, 5.0f, 4, 5, 3.0f, 10, 1, 10, FirstVisit::Stage4},
    {5, 7.0f, 10.0f, 3.0f, 5.0f, 4, 3, 4.0f, 10, 5, 5, FirstVisit::Stage5},
    {6, 5.0f, 9.0f, 3.0f, 5.0f, 4, 3, 5.0f, 15, 3, 8, FirstVisit::None},
    {7, 5.0f, 7.0f, 4.0f, 5.0f, 4, 2, 3.0f, 20, 2, 15, FirstVisit::None},
    {10, 5.0f, 15.0f, 3.0f, 5.0f, 4, 3, 4.0f, 10, 5, 5, FirstVisit::None},
}};

}  // namespace

const DifficultyRow* difficultyRow(int stageNumber) {
    for (const auto& row : kRows)
        if (row.stage == stageNumber) return &row;
    return nullptr;
}

Stage* Stage::instance(core::Engine& engine) {
    if (!s_instance) s_instance.reset(engine.findFirst<Stage>());
    return s_instance.get();
}

void Stage::DifficultySetting() {
    const DifficultyRow* row = difficultyRow(stageDifficulty);
    if (!row) return;
    GameManager::familySpawnMin = row->familySpawnMin;
    GameManager::familySpawnMax = row->familySpawnMax;
    GameManager::doorTimeMin = row->doorTimeMin;
    GameManager::doorTimeMax = row->doorTimeMax;
    GameManager::characterNum = row->characterNum;
    GameManager::EventProb = row->EventProb;
    GameManager::eventTime = row->eventTime;
    systems::FatherEvent::pushingNum = row->pushingNum;
    systems::Mosquito::mosProb = row->mosProb;
    systems::MosquitoSprite::catchMos = row->catchMos;
    // A flag is only ever set here; its script clears it. One left over from a day that ended
    // early carries into the next day, whatever that day's stage.
    switch (row->firstVisit) {
        case FirstVisit::Stage2:
            GameManager::stage2start = true;
            break;
        case FirstVisit::Stage3:
            GameManager::stage3start = true;
            break;
        case FirstVisit::Stage4:
            GameManager::stage4start = true;
            break;
        case FirstVisit::Stage5:
            GameManager::stage5start = true;
            break;
        case FirstVisit::None:
            break;
    }
}

void Stage::describe(core::Registry& registry) {
    registry.add<Stage>("Stage")
        .classField("stageDifficulty", &Stage::stageDifficulty)
        .method("DifficultySetting", &Stage::DifficultySetting);
}

}  // namespace game
