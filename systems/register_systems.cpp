#include "systems/register_systems.h"
#include "systems/angry.h"
#include "systems/father_event.h"
#include "systems/game_system_pause.h"
#include "systems/hungry.h"
#include "systems/mosquito.h"
#include "systems/stress_ui.h"
#include "systems/time_system.h"

namespace systems {

// The day's clock, the gauges, the side events and the pause menu.
void registerSystems(core::Registry& registry) {
    StressUI::describe(registry);
    Angry::describe(registry);
    Laughing::describe(registry);
    Hungry::describe(registry);
    Snack::describe(registry);
    SnackItem::describe(registry);
    Mosquito::describe(registry);
    MosquitoSprite::describe(registry);
    FatherEvent::describe(registry);
    GameSystemPause::describe(registry);
    TimeSystem::describe(registry);
}

}  // namespace systems
