#pragma once

namespace core {
class Registry;
}

namespace game {

// The game day's types and enums: the day's controller, the stage and the activity buttons.
void registerGameDay(core::Registry& registry);

}  // namespace game
