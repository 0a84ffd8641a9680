// The game day headless: one frame of the in-game scene, and a whole stage-1 story day played by
// a small bot, with the heap allocations each makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/session/session.h"
#include "bench/alloc_counter.h"
#include "bench/day_bot.h"
#include "core/engine.h"
#include "game/register_game.h"
#include "game/stage.h"
#include "state/game_state.h"

namespace {

using bench_day::Bot;
using SilentAudio = core::SilentAudio;

app::SessionOptions options(SilentAudio& audio) {
    app::SessionOptions o;
    o.gameData = STUDYROOM_SOURCE_DATA_DIR;
    o.registerTypes = game::registerGame;
    o.echoLog = false;
    o.seed = 7;
    o.audio = &audio;
    return o;
}

void startDay(app::Session& session, int stage) {
    state::session(session.engine()).stageDifficulty = stage;
    session.engine().loadSceneNow("InGame");
    session.step();
}

// One frame in the middle of a stage-1 day, the bot playing. A day that ends is started again
// outside the timing.
void BM_InGameFrame(benchmark::State& state) {
    SilentAudio audio;
    app::Session session(options(audio));
    startDay(session, 1);
    auto bot = std::make_unique<Bot>(session.engine());
    for (int i = 0; i < 300; ++i) {
        bot->beforeFrame();
        session.step();
    }
    long allocs = 0;
    for (auto _ : state) {
        if (!bot->beforeFrame()) {
            state.PauseTiming();
            startDay(session, 1);
            bot = std::make_unique<Bot>(session.engine());
            state.ResumeTiming();
            continue;
        }
        long before = bench_alloc::count.load(std::memory_order_relaxed);
        session.step();
        allocs += bench_alloc::count.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_InGameFrame);

// A whole stage-1 story day, 9:00 to the clear at 24:00, at 60 frames per second. The scene load
// before it is not timed. Frames in which nothing happens must not touch the heap; the few that
// do are the day's events (a meal counted and logged, a stored count, the clear), reported apart.
// A day the bot loses (now and then a fruit overfills him and he dozes off in front of the
// family) ends early; days_cleared says how many were played to the end.
void BM_StoryDay(benchmark::State& state) {
    SilentAudio audio;
    app::Session session(options(audio));
    double frames = 0, days = 0, cleared = 0, allocs = 0, framesWithAllocs = 0;
    double busiest = 0;
    for (auto _ : state) {
        long dayBusiest = 0;
        state.PauseTiming();
        startDay(session, 1);
        Bot bot(session.engine());
        state.ResumeTiming();
        while (bot.beforeFrame()) {
            long before = bench_alloc::count.load(std::memory_order_relaxed);
            session.step();
            long made = bench_alloc::count.load(std::memory_order_relaxed) - before;
            allocs += static_cast<double>(made);
            if (made > 0) ++framesWithAllocs;
            dayBusiest = std::max(dayBusiest, made);
            ++frames;
        }
        ++days;
        busiest += static_cast<double>(dayBusiest);
        if (bot.cleared()) ++cleared;
    }
    state.counters["frames_per_day"] = benchmark::Counter(frames / days);
    state.counters["time_per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["days_cleared"] = benchmark::Counter(cleared / days);
    state.counters["allocs_per_day"] = benchmark::Counter(allocs / days);
    state.counters["frames_with_allocs_per_day"] = benchmark::Counter(framesWithAllocs / days);
    // The day's end (its replay written into the store) makes most of them in one frame.
    state.counters["allocs_in_busiest_frame"] = benchmark::Counter(busiest / days);
}
BENCHMARK(BM_StoryDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
