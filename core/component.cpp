#include "core/component.h"

#include "core/engine.h"
#include "core/object.h"

namespace core {

Component::~Component() {
    stopAllRoutines();
}

bool Component::shown() const {
    return object_ && object_->activeInHierarchy();
}

void Component::stopAllRoutines() {
    // Swap first: destroying a frame must not touch the list we walk.
    std::vector<Routine::Handle> live;
    live.swap(routines_);
    for (auto h : live) {
        if (engine_) engine_->cancelWait(h);
        auto& p = h.promise();
        if (p.running)
            p.cancelled = true;  // still on the stack; freed when it next parks
        else
            h.destroy();
    }
    // Keep the capacity for the next routines of this component.
    live.clear();
    if (routines_.empty()) routines_.swap(live);
}

}  // namespace core
