#pragma once

#include "core/component.h"

namespace core {
class Registry;
}

namespace frontend {

// Marks the root of the title menu's interface; it has no fields and does nothing.
class MainUI : public core::Component {
  public:
    static void describe(core::Registry& registry);
};

// Marks the root of the game day's interface; likewise empty.
class InGameUI : public core::Component {
  public:
    static void describe(core::Registry& registry);
};

}  // namespace frontend
