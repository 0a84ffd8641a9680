// The game day in the desktop window for a fixed number of frames, as fast as it can draw (no
// vsync) while the day's clock moves on 1/60 s a frame: CPU time, peak resident memory, time to the
// first frame on screen and heap allocations of the steady frames. Compare with empty_window_bench,
// which only clears and presents a window of the same size for as many frames. Run it under
// xvfb-run on a machine without a display: window_bench [FRAMES]
#ifdef STUDYROOM_HAVE_SDL

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/session/session.h"
#include "bench/alloc_counter.h"
#include "bench/window_figures.h"
#include "core/registry.h"
#include "game/register_game.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/window_app.h"

int main(int argc, char** argv) {
    auto start = std::chrono::steady_clock::now();
    double ageAtMain = bench_window::processAge();
    long frames = bench_window::framesFromArgs(argc, argv);

    core::Log windowLog;
    platform::sdl::WindowConfig config;
    config.gameData = STUDYROOM_SOURCE_DATA_DIR;
    config.vsync = false;
    config.frameLimit = frames;
    // The game day moves on as it would at 60 frames a second, however fast the frames run.
    config.fixedStep = 1.0 / 60.0;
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
    if (const core::TypeInfo* stage = session.registry().type("Stage"))
        if (const core::ClassFieldInfo* f = stage->classField("stageDifficulty"))
            f->set(core::Value{std::int64_t{1}});
    session.engine().loadSceneNow("InGame");

    long frame = 0, steadyFrom = frames / 2, allocsAtSteady = 0;
    window.setBeforeFrame([&] {
        if (++frame != steadyFrom) return;
        // The clips are made on a thread of their own, whose allocations are not the frame's.
        if (auto* sound = dynamic_cast<platform::sdl::SdlAudio*>(&window.audio()))
            sound->finishLoading();
        allocsAtSteady = bench_alloc::count.load();
    });
    window.run(session.engine());
    long steadyAllocs = bench_alloc::count.load() - allocsAtSteady;

    bench_window::report("window_bench (game day)", frames, start, window.firstFrameShown(),
                         ageAtMain);
    std::printf("  heap allocations per steady frame: %.2f (frames %ld..%ld)\n",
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
