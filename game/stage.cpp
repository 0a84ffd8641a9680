#include "game/stage.h"

#include <array>

#include "core/engine.h"
#include "core/registry.h"
#include "game/game_manager.h"
#include "state/game_state.h"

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

namespace {
// The session's own cache: another session's Stage is never this one's.
struct StageCache {
    core::Ref<Stage> found;
};
}  // namespace

Stage* Stage::instance(core::Engine& engine) {
    core::Ref<Stage>& found = engine.state<StageCache>().found;
    if (!found) found.reset(engine.findFirst<Stage>());
    return found.get();
}

void applyDifficulty(int stageNumber, state::Tuning& tuning, state::SessionState& session) {
    const DifficultyRow* row = difficultyRow(stageNumber);
    if (!row) return;
    tuning.familySpawnMin = row->familySpawnMin;
    tuning.familySpawnMax = row->familySpawnMax;
    tuning.doorTimeMin = row->doorTimeMin;
    tuning.doorTimeMax = row->doorTimeMax;
    tuning.characterNum = row->characterNum;
    tuning.EventProb = row->EventProb;
    tuning.eventTime = row->eventTime;
    tuning.pushingNum = row->pushingNum;
    tuning.mosProb = row->mosProb;
    tuning.catchMos = row->catchMos;
    // A flag is only ever set here; its script clears it. One left over from a day that ended
    // early carries into the next day, whatever that day's stage.
    switch (row->firstVisit) {
        case FirstVisit::Stage2:
            session.stage2start = true;
            break;
        case FirstVisit::Stage3:
            session.stage3start = true;
            break;
        case FirstVisit::Stage4:
            session.stage4start = true;
            break;
        case FirstVisit::Stage5:
            session.stage5start = true;
            break;
        case FirstVisit::None:
            break;
    }
}

void Stage::DifficultySetting() {
    state::SessionState& session = state::session(engine());
    applyDifficulty(session.stageDifficulty, state::tuning(engine()), session);
}

void Stage::describe(core::Registry& registry) {
    registry.add<Stage>("Stage")
        .classField("stageDifficulty", &state::SessionState::stageDifficulty)
        .method("DifficultySetting", &Stage::DifficultySetting);
}

}  // namespace game
