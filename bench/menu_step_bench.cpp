// One step of a menu left alone: what the page runs for every step it slept through when it
// wakes (120 of them every 2 s on a still screen), and the engine's count of the still steps
// ahead that decides each sleep. The title, the challenge screen, and the leaderboard open
// over it.
#include <benchmark/benchmark.h>

#include <string>

#include "app/session/session.h"
#include "core/engine.h"
#include "core/object.h"
#include "game/register_game.h"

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
};
const Screen kScreens[] = {
    {"Main", ""}, {"Challenge", ""}, {"Challenge", "Canvas/Services/Leaderboard"}};

void BM_StillMenuStep(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    core::SilentAudio audio;
    app::Session s(options(audio));
    open(s, screen.scene, screen.press);
    for (auto _ : state)
        s.step();
    state.SetLabel(std::string(screen.scene) + (*screen.press ? " + leaderboard" : ""));
}
BENCHMARK(BM_StillMenuStep)->DenseRange(0, 2);

void BM_StillStepsAhead(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    core::SilentAudio audio;
    app::Session s(options(audio));
    open(s, screen.scene, screen.press);
    int still = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(still = s.engine().stillSteps(kStep, 120));
    state.SetLabel(std::string(screen.scene) + (*screen.press ? " + leaderboard" : "") + ", " +
                   std::to_string(still) + " still");
}
BENCHMARK(BM_StillStepsAhead)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
