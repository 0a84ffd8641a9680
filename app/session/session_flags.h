#pragma once

#include "app/options.h"
#include "app/session/session.h"

namespace app {

// What the flags say about the session, the same for every front end (the desktop program, the
// node program, the page): its seed, device language, step, screen, player's folder and the
// stage it starts with. The caller adds the game's data and types, and its own store or display.
SessionOptions sessionOptionsOf(const Options& o);

}  // namespace app
