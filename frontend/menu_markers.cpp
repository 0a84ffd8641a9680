#include "frontend/menu_markers.h"

#include "core/registry.h"

namespace frontend {

void MainUI::describe(core::Registry& registry) {
    registry.add<MainUI>("MainUI");
}

void InGameUI::describe(core::Registry& registry) {
    registry.add<InGameUI>("InGameUI");
}

}  // namespace frontend
