#pragma once

namespace core {
class Registry;
}

namespace frontend {

// The menus', options' and labels' types.
void registerFrontend(core::Registry& registry);

}  // namespace frontend
