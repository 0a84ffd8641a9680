#pragma once

#include "core/engine.h"
#include "state/day_state.h"
#include "state/session_state.h"
#include "state/tuning.h"

namespace state {

// The game's state as the session's engine holds it: never a static, so each session has its
// own.
inline SessionState& session(const core::Engine& engine) {
    return engine.state<SessionState>();
}
inline DayState& day(const core::Engine& engine) {
    return engine.state<DayState>();
}
inline Tuning& tuning(const core::Engine& engine) {
    return engine.state<Tuning>();
}

// A new day: its own state made afresh; the session's and the tuning carry on.
inline void startDay(const core::Engine& engine) {
    day(engine) = DayState{};
}

}  // namespace state
