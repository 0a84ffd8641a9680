#include "app/driver/reflexes.h"

namespace app {

void Reflexes::apply(core::Engine& engine) const {
    for (const Reflex* r : list_)
        if (r->when.check(engine).holds) queueAction(engine, r->action, r->target);
}

}  // namespace app
