#include "game/register_game.h"
#include "systems/angry.h"
#include "systems/father_event.h"
#include "systems/game_system_pause.h"
#include "systems/hungry.h"
#include "systems/mosquito.h"
#include "systems/stress_ui.h"

namespace systems {

// The day clock registers itself with the game day; these are the gauges, side events and
// the pause menu.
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
}

}  // namespace systems
