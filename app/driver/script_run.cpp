#include "app/driver/script_run.h"

#include "app/session/session.h"

namespace app {

core::Engine& ScriptRun::engine() {
    return session_.engine();
}

void ScriptRun::frame() {
    reflexes_.apply(session_.engine());
    session_.step();
}

double ScriptRun::now() {
    return session_.engine().preciseTime();
}

}  // namespace app
