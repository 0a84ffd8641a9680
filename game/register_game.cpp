#include "game/register_game.h"

namespace game {

void registerGame(core::Registry& registry) {
    registerGameDay(registry);
    systems::registerSystems(registry);
    story::registerStory(registry);
    challenges::registerChallenges(registry);
    frontend::registerFrontend(registry);
}

}  // namespace game
