#pragma once

namespace core {
class Registry;
}

namespace systems {

// The day's clock, gauges, side events and pause menu (after the game day's enums).
void registerSystems(core::Registry& registry);

}  // namespace systems
