#include "challenges/challenge_score.h"
#include "core/registry.h"
#include "game/register_game.h"

namespace challenges {

void registerChallenges(core::Registry& registry) {
    ChallengeScore::describe(registry);
}

}  // namespace challenges
