#include "frontend/back_key.h"

#include "core/engine.h"
#include "core/registry.h"

namespace frontend {

void BackKey::update() {
    if (!engine().keyDown(core::Key::Escape)) return;
    for (const core::ObjectRef& b : buttons)
        if (core::Object* o = b.get(); o && o->shown() && o->button()) {
            engine().queueClick(*o);
            return;
        }
}

void BackKey::describe(core::Registry& registry) {
    registry.add<BackKey>("BackKey").field("buttons", &BackKey::buttons).atLeast(1);
}

}  // namespace frontend
