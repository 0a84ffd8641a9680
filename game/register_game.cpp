#include "game/register_game.h"

#include "challenges/register_challenges.h"
#include "frontend/register_frontend.h"
#include "game/register_game_day.h"
#include "story/register_story.h"
#include "systems/register_systems.h"

namespace game {

void registerGame(core::Registry& registry) {
    registerGameDay(registry);
    systems::registerSystems(registry);
    story::registerStory(registry);
    challenges::registerChallenges(registry);
    frontend::registerFrontend(registry);
}

}  // namespace game
