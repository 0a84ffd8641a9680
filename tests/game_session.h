#pragma once

#include "app/session/session.h"
#include "game/register_game.h"

namespace testing_support {

// A quiet session of the real game on the shipped data: what every test of a real scene starts
// from, before it sets its own seed, step, language or folder.
inline app::SessionOptions gameSessionOptions() {
    app::SessionOptions o;
    o.gameData = STUDYROOM_SOURCE_DATA_DIR;
    o.echoLog = false;
    o.registerTypes = game::registerGame;
    return o;
}

}  // namespace testing_support
