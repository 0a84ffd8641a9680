#pragma once

#include <string>
#include <string_view>

#include "game/stage_table.h"

namespace game {

// The stage table's file in the game's data folder.
inline constexpr std::string_view kStageTableFile = "stages.json";

// Reads the stage table:
//   {"stages": [{"stage": 1, "familySpawnMin": 8, "familySpawnMax": 15, "doorTimeMin": 2,
//                "doorTimeMax": 3, "characterNum": 1, "EventProb": 1, "eventTime": 3,
//                "pushingNum": 10, "mosProb": 1, "catchMos": 10, "firstVisit": "none"}, ...]}
// one row for each story stage and the endless mode, each once, every field given. A fault is
// a core::ConfigError naming the file, the row's path and the field ("data/stages.json:
// /stages/2/doorTimeMax: ..."); nothing is taken on trust or filled in.
StageTable readStageTable(const std::string& path, const std::string& shown = {});
StageTable parseStageTable(const std::string& text, const std::string& file);
// The table of a game data folder.
StageTable readStageTableIn(const std::string& gameDataDir);

}  // namespace game
