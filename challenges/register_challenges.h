#pragma once

namespace core {
class Registry;
}

namespace challenges {

// The challenge screen's and the game service screen's types.
void registerChallenges(core::Registry& registry);

}  // namespace challenges
