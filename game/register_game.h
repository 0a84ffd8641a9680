#pragma once

namespace core {
class Registry;
}

namespace game {

// Every component type and enum the game's scenes may name.
void registerGame(core::Registry& registry);

// Each subsystem registers its own.
void registerGameDay(core::Registry& registry);
}  // namespace game

namespace systems {
void registerSystems(core::Registry& registry);
}  // namespace systems

namespace story {
void registerStory(core::Registry& registry);
}  // namespace story

namespace challenges {
void registerChallenges(core::Registry& registry);
}  // namespace challenges

namespace frontend {
void registerFrontend(core::Registry& registry);
}  // namespace frontend
