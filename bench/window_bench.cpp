// The game in the desktop window for a fixed number of frames, as fast as it can draw (no vsync)
// while the day's clock moves on 1/60 s a frame: CPU time, peak resident memory, time to the
// first frame on screen and the heap allocations the game's own work makes in steady frames (not
// the graphics driver's, not the sound thread's).
// Compare with empty_window_bench, which only clears and presents a window of the same size for
// as many frames; tools/window_figures.sh runs all of them alike and prints the ratios. Run it
// under xvfb-run on a machine without a display:
//   window_bench [FRAMES] [day|small]
// day: stage-5 days played by the benchmarks' bot, one after another. small: the day's scene
// held still (no step) while one small picture changes colour every frame.
#ifdef STUDYROOM_HAVE_SDL

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/session/session.h"
#include "bench/alloc_counter.h"
#include "bench/day_bot.h"
#include "bench/window_figures.h"
#include "core/registry.h"
#include "game/register_game.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/window_app.h"
#include "state/game_state.h"

namespace {

void setStage(app::Session& session, int stage) {
    state::session(session.engine()).stageDifficulty = stage;
}

}  // namespace

int main(int argc, char** argv) {
    auto start = std::chrono::steady_clock::now();
    double ageAtMain = bench_window::processAge();
    long frames = bench_window::framesFromArgs(argc, argv);
    bool small = argc > 2 && std::strcmp(argv[2], "small") == 0;

    core::Log windowLog;
    platform::sdl::WindowConfig config;
    config.gameData = STUDYROOM_SOURCE_DATA_DIR;
    config.vsync = false;
    config.frameLimit = frames;
    // The game day moves on as it would at 60 frames a second, however fast the frames run; the
    // still scene does not move at all.
    config.fixedStep = small ? 1e-9 : 1.0 / 60.0;
    platform::sdl::WindowApp window(config, windowLog);
    if (!window.open()) return 1;

    app::SessionOptions options;
    options.gameData = STUDYROOM_SOURCE_DATA_DIR;
    options.registerTypes = game::registerGame;
    options.echoLog = false;
    options.seed = 7;
    options.audio = &window.audio();
    options.display = &window.display();
    app::Session session(options);
    core::Engine& engine = session.engine();
    setStage(session, 5);
    engine.loadSceneNow("InGame");
    std::unique_ptr<bench_day::Bot> bot;
    core::Object* blinking = engine.findPath("Canvas/Buttons/Pause");
    long days = 0;

    long frame = 0, steadyFrom = bench_window::steadyFrom(frames), gameAllocsAtSteady = 0;
    double cpuAtSteady = 0;
    window.setBeforeFrame([&] {
        if (small) {
            // One small picture changes, nothing else.
            if (blinking && blinking->image()) {
                float v = frame % 2 ? 1.0f : 0.9f;
                blinking->image()->color = {v, v, v, 1.0f};
            }
        } else if (!bot || !bot->beforeFrame()) {
            if (bot) engine.loadSceneNow("InGame");
            bot = std::make_unique<bench_day::Bot>(engine);
            ++days;
            bot->beforeFrame();
        }
        if (++frame != steadyFrom) return;
        // The clips are made on a thread of their own; let them be done before counting.
        if (auto* sound = dynamic_cast<platform::sdl::SdlAudio*>(&window.audio()))
            sound->finishLoading();
        gameAllocsAtSteady = bench_alloc::game.load();
        cpuAtSteady = bench_window::cpuSeconds();
    });
    window.setGameWorkHook([](bool on) { bench_alloc::gameWork = on; });
    window.run(engine);
    long steadyAllocs = bench_alloc::game.load() - gameAllocsAtSteady;

    bench_window::report(small ? "window_bench (one small change a frame)"
                               : "window_bench (stage-5 days, bot playing)",
                         frames, start, window.firstFrameShown(), ageAtMain, cpuAtSteady);
    if (!small) std::printf("  days begun: %ld\n", days);
    std::printf("  game's heap allocations per steady frame: %.2f (frames %ld..%ld)\n",
                static_cast<double>(steadyAllocs) / static_cast<double>(frames - steadyFrom),
                steadyFrom, frames);
    return 0;
}

#else
#include <cstdio>
int main() {
    std::puts("window_bench: this build has no window (STUDYROOM_WITH_SDL=OFF)");
    return 0;
}
#endif
