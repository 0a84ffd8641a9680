#include "frontend/back_key.h"
#include "frontend/btn_type.h"
#include "frontend/menu_markers.h"
#include "frontend/screen_fitting.h"
#include "frontend/stage_unlock.h"
#include "game/register_game.h"

namespace frontend {

void registerFrontend(core::Registry& registry) {
    ScreenController::describe(registry);
    CameraResolution::describe(registry);
    Screenshot::describe(registry);
    BtnType::describe(registry);
    StageUnlock::describe(registry);
    MainUI::describe(registry);
    InGameUI::describe(registry);
    BackKey::describe(registry);
}

}  // namespace frontend
