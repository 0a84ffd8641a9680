#pragma once

namespace core {
class Registry;
}

namespace game {

// Every component type and enum the game's scenes may name: each folder's own, composed here
// above all of them.
void registerGame(core::Registry& registry);

}  // namespace game
