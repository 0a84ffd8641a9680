#include <string>
#include <utility>
#include <vector>

#include "core/registry.h"
#include "game/game_manager.h"
#include "game/loss_cause.h"
#include "game/playing_type.h"
#include "game/register_game_day.h"
#include "game/stage.h"
#include "game/states.h"

namespace game {

void registerGameDay(core::Registry& registry) {
    // Enums first: the fields below look their names up as they are described.
    registry.addEnum<State>(
        "State", {{"Studying", 0}, {"Playing", 1}, {"Gameover", 2}, {"Warning", 3}, {"Clear", 4}});
    registry.addEnum<PlayingState>("PlayingState", {{"PlayingComputer", 0},
                                                    {"PlayingPhone", 1},
                                                    {"Sleeping", 2},
                                                    {"Drawing", 3},
                                                    {"Studying", 4}});
    registry.addEnum<Playing>("Playing", {{"PlayingComputer", 0},
                                          {"PlayingPhone", 1},
                                          {"Drawing", 2},
                                          {"Sleeping", 3},
                                          {"Studying", 4},
                                          {"Retry", 5},
                                          {"Answer", 6},
                                          {"Yes", 7},
                                          {"No", 8},
                                          {"Pause", 9},
                                          {"Continue", 10},
                                          {"GoToMain", 11},
                                          {"NextStage", 12}});
    std::vector<std::pair<std::string, int>> causes;
    for (int i = 0; i < kLossCauses; ++i)
        causes.emplace_back(std::string(lossCauseName(static_cast<LossCause>(i))), i);
    registry.addEnum<LossCause>("LossCause", std::move(causes));
    Stage::describe(registry);
    GameManager::describe(registry);
    PlayingType::describe(registry);
}

}  // namespace game
