#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/session/session.h"
#include "core/engine.h"
#include "game/game_manager.h"
#include "game/playing_type.h"
#include "game/register_game.h"
#include "game/stage.h"
#include "state/game_state.h"
#include "systems/angry.h"
#include "systems/father_event.h"
#include "systems/game_system_pause.h"
#include "systems/hungry.h"
#include "systems/mosquito.h"
#include "systems/stress_ui.h"
#include "systems/time_system.h"
#include "tests/game_session.h"

namespace game_testing {

inline void resetClassDefaults() {}

// Whether the gauges, the snack, the mosquito and the statistics run. Most tests of the day
// itself keep them still, so that a stress or hunger game over never gets in their way.
enum class Systems { Still, Running };

// The real game headless, on the shipped in-game scene. The default step is 1/64 s so that
// every clock time is exact and a wait of 1.0 s is exactly 64 frames.
class Day {
  public:
    static constexpr double kStep = 1.0 / 64.0;

    explicit Day(int stage, std::uint64_t seed = 1, Systems systems = Systems::Still,
                 double step = kStep)
        : session_(options(seed, step)), systems_(systems) {
        state::session(engine()).stageDifficulty = stage;
        engine().loadSceneNow("InGame");
        findControllers();
    }

    static app::SessionOptions options(std::uint64_t seed, double step = kStep) {
        app::SessionOptions o = testing_support::gameSessionOptions();
        o.seed = seed;
        o.step = step;
        return o;
    }

    app::Session& session() { return session_; }
    core::Engine& engine() { return session_.engine(); }
    core::Prefs& prefs() { return session_.prefs(); }
    core::LocalGameServices& services() { return session_.services(); }
    float now() { return engine().time(); }

    // The day's controllers, found once per scene load whether shown or not.
    game::GameManager& gm() { return *gm_.get(); }
    systems::TimeSystem& clock() { return *clock_.get(); }

    core::Object& at(const std::string& path) {
        core::Object* o = engine().findPath(path);
        if (!o) throw std::runtime_error("the in-game scene has no object " + path);
        return *o;
    }
    bool shown(const std::string& path) { return at(path).shown(); }
    const std::string& text(const std::string& path) { return at(path).label()->text; }
    bool flag(const std::string& path, std::string_view name) {
        return at(path).animator()->getBool(name);
    }
    bool doorOpen() { return flag("Room/Door", "DoorOpen"); }

    void frame() {
        session_.step();
        // A load (Retry, Restart) replaces them.
        if (!gm_ || !clock_) findControllers();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Frames until the clock has moved on by at least s seconds.
    void seconds(double s) {
        double end = engine().preciseTime() + s - 1e-9;
        while (engine().preciseTime() < end)
            frame();
    }
    // Frames until pred holds (checked before each frame); false if maxSeconds pass first.
    bool until(const std::function<bool()>& pred, double maxSeconds) {
        double end = engine().preciseTime() + maxSeconds;
        while (!pred()) {
            if (engine().preciseTime() >= end) return false;
            frame();
        }
        return true;
    }

    // A click on the next frame, as a player's press between two frames.
    void click(const std::string& path) { engine().queueClick(at(path)); }
    void press(const std::string& path) {
        click(path);
        frame();
    }

    // Holds the family back: no visit starts until the test lets it.
    void noVisits() {
        state::day(engine()).lastFamilySpawn = 1e6f;
        gm().familySpawn = 1e6f;
    }
    // The next visit starts on the next frame.
    void visitNow() { state::day(engine()).lastFamilySpawn = now() - 1000.0f; }

  private:
    void findControllers() {
        if (systems_ == Systems::Still)
            if (core::Object* o = engine().findPath("Game/Systems")) o->setActive(false);
        gm_.reset();
        clock_.reset();
        engine().visitAll([&](core::Object& o) {
            if (!gm_)
                if (auto* g = o.get<game::GameManager>()) gm_.reset(g);
            if (!clock_)
                if (auto* c = o.get<systems::TimeSystem>()) clock_.reset(c);
            return true;
        });
    }

    app::Session session_;
    Systems systems_;
    core::Ref<game::GameManager> gm_;
    core::Ref<systems::TimeSystem> clock_;
};

}  // namespace game_testing
