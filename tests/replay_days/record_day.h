#pragma once

// One real day recorded in a fresh session: a stage, a seed, the mistaken player, at most
// `steps` frames (a day still going then is cut off there, as at an exit).
#include "app/session/session.h"
#include "core/registry.h"
#include "game/register_game.h"
#include "replay/replay.h"
#include "tests/replay_days/day_player.h"

namespace replay_days {

inline replay::Replay recordDay(int stage, std::uint64_t seed, std::int64_t steps) {
    app::SessionOptions o;
    o.gameData = STUDYROOM_SOURCE_DATA_DIR;
    o.seed = seed;
    o.echoLog = false;
    o.registerTypes = game::registerGame;
    o.stage = stage;
    app::Session session(std::move(o));
    session.engine().loadSceneNow(replay::kDayScene);
    DayPlayer player(session.engine(), seed);
    while (session.recorder().recording() && session.recorder().steps() < steps) {
        player.beforeFrame();
        session.step();
    }
    session.finishRecording();
    return *session.recorder().last();
}

}  // namespace replay_days
