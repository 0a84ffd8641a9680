/*
 * Names the script's input actions and queues them on the engine. queueAction finds the target,
 * then checks that it is shown and has the part the action needs; the engine is called after these
 * checks pass, so a returned reason means nothing was queued.
 */
#include "app/driver/input_actions.h"

#include "core/engine.h"

namespace app {

const char* actionName(Action a) {
    return a == Action::Click ? "click" : "touch";
}

std::string queueAction(core::Engine& engine, Action action, const ObjectName& target) {
    ObjectFind f = findObject(target, engine);
    if (!f.object) return f.why;
    if (!f.object->shown()) return target.text + " is hidden";
    // A name that is not the path says which object it found.
    std::string who = target.text;
    if (f.object->path() != target.text) who += " (" + f.object->path() + ")";
    if (action == Action::Click) {
        if (!f.object->button()) return who + " is no button";
        engine.queueClick(*f.object);
    } else {
        if (!f.object->touch()) return who + " has no touch area";
        engine.queueTouch(*f.object);
    }
    return {};
}

}  // namespace app
