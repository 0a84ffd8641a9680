#pragma once

#include <memory>
#include <vector>

namespace core {
class Engine;
}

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

// Every stage's row, as the session read them from the game's data (data/stages.json): one for
// each story stage and one for the endless mode.
struct StageTable {
    std::vector<DifficultyRow> rows;
};

// The table the session plays on. A session reads it once as it starts, so a missing one is a
// fault of the program that made the engine, never a day played on no table.
const StageTable& stageTable(const core::Engine& engine);
// Hands the session its table (read by its start-up, or shared by a program that starts many
// sessions on the same data).
void useStageTable(const core::Engine& engine, std::shared_ptr<const StageTable> table);

}  // namespace game
