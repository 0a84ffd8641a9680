// One step of a menu left alone: what the page runs for every step it slept through when it
// wakes (120 of them every 2 s on a still screen), and the engine's count of the still steps
// ahead that decides each sleep. The title, the challenge screen, the leaderboard open over it,
// and the end-of-day panels of a lost story day and of the endless day's end.
#include <benchmark/benchmark.h>

#include <string>

#include "app/session/session.h"
#include "core/engine.h"
#include "core/object.h"
#include "game/register_game.h"
#include "state/game_state.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

app::SessionOptions options(core::SilentAudio& audio) {
    app::SessionOptions o;
    o.gameData = STUDYROOM_SOURCE_DATA_DIR;
    o.registerTypes = game::registerGame;
    o.echoLog = false;
    o.seed = 7;
    o.step = kStep;
    o.language = "en";
    o.audio = &audio;
    return o;
}

// The screen opened, with its first seconds behind it; `press` (a path, or empty) is pressed.
void open(app::Session& s, const char* scene, const char* press) {
    s.engine().loadSceneNow(scene);
    for (int i = 0; i < 10; ++i)
        s.step();
    if (*press) {
        s.engine().queueClick(*s.engine().findPath(press));
        for (int i = 0; i < 10; ++i)
            s.step();
    }
}

struct Screen {
    const char* scene;
    const char* press;
    int stage = 0;  // a day's stage: its stress bar filled, its panel up
    const char* label = "";
};
const Screen kScreens[] = {{"Main", ""},
                           {"Challenge", ""},
                           {"Challenge", "Canvas/Services/Leaderboard", 0, " + leaderboard"},
                           {"InGame", "", 1, ", lost day"},
                           {"InGame", "", 10, ", endless day's end"}};

void open(app::Session& s, const Screen& screen) {
    if (screen.stage) state::session(s.engine()).stageDifficulty = screen.stage;
    open(s, screen.scene, screen.press);
    if (!screen.stage) return;
    state::day(s.engine()).StressNum = 100;
    for (int i = 0; i < 300; ++i)
        s.step();
}

void BM_StillMenuStep(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    core::SilentAudio audio;
    app::Session s(options(audio));
    open(s, screen);
    for (auto _ : state)
        s.step();
    state.SetLabel(std::string(screen.scene) + screen.label);
}
BENCHMARK(BM_StillMenuStep)->DenseRange(0, 4);

void BM_StillStepsAhead(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    core::SilentAudio audio;
    app::Session s(options(audio));
    open(s, screen);
    int still = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(still = s.engine().stillSteps(kStep, 120));
    state.SetLabel(std::string(screen.scene) + screen.label + ", " + std::to_string(still) +
                   " still");
}
BENCHMARK(BM_StillStepsAhead)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
