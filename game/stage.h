#pragma once

#include "core/component.h"
#include "core/ref.h"
#include "game/stage_table.h"
#include "state/session_state.h"
#include "state/tuning.h"

namespace core {
class Engine;
class Registry;
}  // namespace core

namespace game {

// The row of a stage number in the table, or nullptr for a number that has none (0 before any
// stage was chosen, 8, 9, ...).
const DifficultyRow* difficultyRow(const StageTable& table, int stageNumber);

// Writes a stage number's row into the day's tuning and raises its first-visit flag; a number
// without a row leaves both as they are.
void applyDifficulty(const StageTable& table, int stageNumber, state::Tuning& tuning,
                     state::SessionState& session);

// Holds the stage number of the game day and turns it into the day's difficulty.
class Stage : public core::Component {
  public:
    // The first shown Stage of the loaded scene (cached while it lives).
    static Stage* instance(core::Engine& engine);

    // Writes the row of the session's stage number, from the session's table, into the day's
    // tuning (applyDifficulty).
    void DifficultySetting();

    static void describe(core::Registry& registry);
};

}  // namespace game
