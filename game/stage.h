#pragma once

#include "core/component.h"
#include "core/ref.h"
#include "state/session_state.h"
#include "state/tuning.h"

namespace core {
class Engine;
class Registry;
}  // namespace core

namespace game {

// Which first-visit script a stage opens with.
enum class FirstVisit { None, Stage2, Stage3, Stage4, Stage5 };

// One stage's difficulty: how often the family comes, how long the door stays open, who may
// come, how often a visitor stays, and how hard the father and the mosquito are to get rid of.
struct DifficultyRow {
    int stage;
    float familySpawnMin, familySpawnMax;
    float doorTimeMin, doorTimeMax;
    int characterNum;
    int EventProb;
    float eventTime;
    int pushingNum;
    int mosProb;
    int catchMos;
    FirstVisit firstVisit;
};

// The row of a stage number, or nullptr for a number that has none (0 before any stage was
// chosen, 8, 9, ...).
const DifficultyRow* difficultyRow(int stageNumber);

// Writes a stage number's row into the day's tuning and raises its first-visit flag; a number
// without a row leaves both as they are.
void applyDifficulty(int stageNumber, state::Tuning& tuning, state::SessionState& session);

// Holds the stage number of the game day and turns it into the day's difficulty.
class Stage : public core::Component {
  public:
    // The first shown Stage of the loaded scene (cached while it lives).
    static Stage* instance(core::Engine& engine);

    // Writes the row of the session's stage number into the day's tuning (applyDifficulty).
    void DifficultySetting();

    static void describe(core::Registry& registry);
};

}  // namespace game
