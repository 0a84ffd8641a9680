#include "frontend/screen_fitting.h"
#include "game/register_game.h"

namespace frontend {

void registerFrontend(core::Registry& registry) {
    ScreenController::describe(registry);
    CameraResolution::describe(registry);
    Screenshot::describe(registry);
}

}  // namespace frontend
