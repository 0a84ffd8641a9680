#include "game/stage.h"

#include "core/engine.h"
#include "core/registry.h"
#include "game/game_manager.h"
#include "state/game_state.h"

namespace game {

const DifficultyRow* difficultyRow(const StageTable& table, int stageNumber) {
    for (const auto& row : table.rows)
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

void applyDifficulty(const StageTable& table, int stageNumber, state::Tuning& tuning,
                     state::SessionState& session) {
    const DifficultyRow* row = difficultyRow(table, stageNumber);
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
    applyDifficulty(stageTable(engine()), session.stageDifficulty, state::tuning(engine()),
                    session);
}

void Stage::describe(core::Registry& registry) {
    registry.add<Stage>("Stage")
        .classField("stageDifficulty", &state::SessionState::stageDifficulty)
        .method("DifficultySetting", &Stage::DifficultySetting);
}

}  // namespace game
