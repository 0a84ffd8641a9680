#pragma once

#include <string>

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
#include "tests/engine_fixture.h"

namespace testing_support {

// A game day built in code: a game manager whose family never comes to the door (so only the
// system under test moves), and whatever objects the test adds after it in scene order.
struct SystemsDay {
    SystemsDay() : fixture(game::registerGame) {
        state::tuning(engine()).familySpawnMin = 1e6f;
        state::tuning(engine()).familySpawnMax = 1e6f;
        manager = &engine().createObject("Manager");
        gm = &manager->add<game::GameManager>();
    }
    ~SystemsDay() { fixture.engine->shutdown(); }

    core::Engine& engine() { return *fixture.engine; }
    float now() { return engine().time(); }

    core::Object& object(std::string name, core::Object* parent = nullptr, bool shown = true) {
        auto& o = engine().createObject(std::move(name), parent);
        o.setActive(shown);
        return o;
    }
    core::Object& gauge(std::string name, core::Object* parent = nullptr) {
        auto& o = object(std::move(name), parent);
        o.addSlider();
        return o;
    }
    core::Object& worldObject(std::string name, bool shown = false) {
        auto& o = object(std::move(name), nullptr, shown);
        o.space = core::Space::World;
        o.addTouch();
        return o;
    }
    core::Object& sound(std::string name, bool shown = false) {
        auto& o = object(std::move(name), nullptr, shown);
        auto& a = o.addAudio();
        a.loop = true;
        a.playOnShow = true;
        return o;
    }

    // Wakes everything made so far and runs the first frame of the day.
    void begin() {
        engine().activateNewObjects();
        step();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            fixture.step(kFrame);
    }
    // Runs frames until the clock has moved on by at least the given seconds.
    void runFor(float seconds) {
        float until = now() + seconds;
        while (now() < until)
            step();
    }
    void touch(core::Object& o) {
        engine().queueTouch(o);
        step();
    }
    int oneShots(core::Clip clip) const {
        int n = 0;
        for (auto& e : fixture.audio.events())
            if (e.kind == platform::RecordingAudio::Kind::OneShot && e.clip == clip.id) ++n;
        return n;
    }

    static constexpr double kFrame = 1.0 / 60.0;
    EngineFixture fixture;
    core::Object* manager = nullptr;
    game::GameManager* gm = nullptr;
};

}  // namespace testing_support
