#pragma once

#include <ostream>

#include "app/driver/reflexes.h"

namespace core {
class Engine;
}

namespace app {

class Session;

// The state of one script run that commands act on: the game, where printed output goes, and
// the standing reflexes.
class ScriptRun {
  public:
    ScriptRun(Session& session, std::ostream& out) : session_(session), out_(out) {}

    Session& session() { return session_; }
    core::Engine& engine();
    std::ostream& out() { return out_; }
    Reflexes& reflexes() { return reflexes_; }

    // One frame of the configured step; the reflexes queue their input first. Lets through
    // whatever the frame throws (a broken scene the game loads, a component's fault).
    void frame();
    // The engine clock, in the double it is kept in.
    double now();

  private:
    Session& session_;
    std::ostream& out_;
    Reflexes reflexes_;
};

}  // namespace app
