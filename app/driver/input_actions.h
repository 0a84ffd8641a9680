#pragma once

#include <string>

#include "app/driver/names.h"

namespace core {
class Engine;
}

namespace app {

enum class Action { Click, Touch };

const char* actionName(Action a);

// Queues a click (on a shown button) or a touch (on a shown object with a touch area) for the
// next frame. Returns "" when queued, else why not.
std::string queueAction(core::Engine& engine, Action action, const ObjectName& target);

}  // namespace app
