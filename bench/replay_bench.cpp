// Recording and re-playing days: what recording costs a frame of the day (allocations while
// inputs are queued and kept), and how many recorded days one core plays again per second (the
// service's check of a submitted day).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/session/replay_day.h"
#include "app/session/session.h"
#include "bench/alloc_counter.h"
#include "bench/day_bot.h"
#include "core/registry.h"
#include "game/register_game.h"
#include "lab/day.h"
#include "platform/synth/sound_bank.h"
#include "replay/format.h"
#include "replay/replay.h"
#include "state/game_state.h"

namespace {

app::SessionOptions options(core::SilentAudio& audio, std::uint64_t seed) {
    app::SessionOptions o;
    o.gameData = STUDYROOM_SOURCE_DATA_DIR;
    o.registerTypes = game::registerGame;
    o.echoLog = false;
    o.seed = seed;
    o.audio = &audio;
    return o;
}

void startDay(app::Session& session, int stage) {
    state::session(session.engine()).stageDifficulty = stage;
    session.engine().loadSceneNow(replay::kDayScene);
}

// Story days played by the careful bot, recorded as always. The bot's input goes through the
// recorder; allocs_per_input counts what queueing and keeping one input allocates, and
// allocs_per_frame what a whole frame does.
void BM_RecordedDayFrames(benchmark::State& state) {
    core::SilentAudio audio;
    app::Session session(options(audio, 7));
    double frames = 0, inputs = 0, inputAllocs = 0, frameAllocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startDay(session, 1);
        bench_day::Bot bot(session.engine());
        state.ResumeTiming();
        for (;;) {
            long before = bench_alloc::count.load(std::memory_order_relaxed);
            bool going = bot.beforeFrame();
            long afterInput = bench_alloc::count.load(std::memory_order_relaxed);
            if (!going) break;
            session.step();
            long afterFrame = bench_alloc::count.load(std::memory_order_relaxed);
            inputAllocs += static_cast<double>(afterInput - before);
            frameAllocs += static_cast<double>(afterFrame - afterInput);
            ++frames;
        }
        if (const replay::Replay* r = session.recorder().last())
            inputs += static_cast<double>(r->inputs.size());
    }
    state.counters["inputs_per_day"] =
        benchmark::Counter(inputs / static_cast<double>(state.iterations()));
    state.counters["allocs_per_input"] = benchmark::Counter(inputs > 0 ? inputAllocs / inputs : 0);
    state.counters["allocs_per_frame"] = benchmark::Counter(frameAllocs / frames);
}
BENCHMARK(BM_RecordedDayFrames)->Unit(benchmark::kMillisecond);

// An endless-mode day recorded by the careful bot, at most ten minutes long.
replay::Replay endlessDay() {
    replay::Replay day;
    {
        core::SilentAudio audio;
        app::Session session(options(audio, 21));
        startDay(session, 10);
        bench_day::Bot bot(session.engine());
        while (session.recorder().recording() && session.recorder().steps() < 10 * 60 * 60 &&
               bot.beforeFrame())
            session.step();
        session.finishRecording();
        day = *session.recorder().last();
    }
    return day;
}

// The day played again from its replay in a fresh session: verified days per second on one core.
void BM_VerifyEndlessDay(benchmark::State& state) {
    const replay::Replay day = endlessDay();
    bool matched = true;
    for (auto _ : state) {
        app::DayCheck check = app::replayDay(day, STUDYROOM_SOURCE_DATA_DIR, game::registerGame);
        matched = matched && check.verdict == app::DayCheck::Verdict::Matches;
    }
    if (!matched) state.SkipWithError("a re-played day did not match its recording");
    state.counters["steps_per_day"] = benchmark::Counter(static_cast<double>(day.outcome.steps));
    state.counters["days_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyEndlessDay)->Unit(benchmark::kMillisecond);

// What a worker's check costs before its first step (the session, the store in memory, the
// day's scene; the sound recipes read once): the same replay cut to its first step. The rest of
// a check is its steps.
void BM_VerifySetUp(benchmark::State& state) {
    replay::Replay day = endlessDay();
    day.outcome.steps = 1;
    day.inputs.clear();
    auto bank = std::make_shared<const synth::SoundBank>(
        synth::SoundBank::fromFolder(STUDYROOM_SOURCE_DATA_DIR));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            app::replayDay(day, STUDYROOM_SOURCE_DATA_DIR, game::registerGame, bank).verdict);
}
BENCHMARK(BM_VerifySetUp)->Unit(benchmark::kMillisecond);

// The same with the scenes parsed once too, as the service's workers share them.
void BM_VerifySetUpShared(benchmark::State& state) {
    replay::Replay day = endlessDay();
    day.outcome.steps = 1;
    day.inputs.clear();
    const app::SharedData shared = app::SharedData::read(STUDYROOM_SOURCE_DATA_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            app::replayDay(day, STUDYROOM_SOURCE_DATA_DIR, game::registerGame, shared).verdict);
}
BENCHMARK(BM_VerifySetUpShared)->Unit(benchmark::kMillisecond);

// The check as a service's worker makes it: the sound recipes read once for all its checks.
void BM_VerifyEndlessDayOneBank(benchmark::State& state) {
    const replay::Replay day = endlessDay();
    auto bank = std::make_shared<const synth::SoundBank>(
        synth::SoundBank::fromFolder(STUDYROOM_SOURCE_DATA_DIR));
    bool matched = true;
    for (auto _ : state) {
        app::DayCheck check =
            app::replayDay(day, STUDYROOM_SOURCE_DATA_DIR, game::registerGame, bank);
        matched = matched && check.verdict == app::DayCheck::Verdict::Matches;
    }
    if (!matched) state.SkipWithError("a re-played day did not match its recording");
    state.counters["days_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyEndlessDayOneBank)->Unit(benchmark::kMillisecond);

// A long endless day where everything happens: the lab's greedy player, the first seed from 1 on
// whose day outlasts every ramp of the endless mode but the father's and the mosquito's ever
// harder pushes and swats (the visits' spacing reaches its floor at 4:16), recorded as the lab
// records it. No player the lab has survives ten minutes (its best of 1,000 seeds, 4:53), so a
// ten-minute day's cost is this day's set-up and steps carried on at its cost per step.
replay::Replay longEndlessDay() {
    constexpr double kPastTheRamps = 270;  // seconds of the day's clock
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("studyroom-replay-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    lab::DayRules rules;
    rules.gameData = STUDYROOM_SOURCE_DATA_DIR;
    const app::SharedData shared = app::SharedData::read(STUDYROOM_SOURCE_DATA_DIR);
    rules.sounds = shared.sounds;
    rules.scenes = shared.scenes;
    replay::Replay longest;
    for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
        rules.recordPath = (folder / ("day-" + std::to_string(seed) + ".rep")).string();
        const lab::DayResult r = lab::playDay({10, "greedy", seed}, rules);
        replay::ReadResult read = replay::readReplayFile(rules.recordPath);
        std::filesystem::remove(rules.recordPath);
        if (!read.replay) continue;
        if (read.replay->outcome.steps > longest.outcome.steps) longest = *read.replay;
        if (r.score && *r.score >= kPastTheRamps) break;
    }
    std::filesystem::remove_all(folder);
    return longest;
}

// The long day checked as the service's workers check it, with the scenes and recipes read
// once; its steps_per_day and the set-up's figure give the cost of a step where things happen.
void BM_VerifyLongEndlessDay(benchmark::State& state) {
    const replay::Replay day = longEndlessDay();
    const app::SharedData shared = app::SharedData::read(STUDYROOM_SOURCE_DATA_DIR);
    bool matched = true;
    for (auto _ : state) {
        app::DayCheck check =
            app::replayDay(day, STUDYROOM_SOURCE_DATA_DIR, game::registerGame, shared);
        matched = matched && check.verdict == app::DayCheck::Verdict::Matches;
    }
    if (!matched) state.SkipWithError("a re-played day did not match its recording");
    state.counters["steps_per_day"] = benchmark::Counter(static_cast<double>(day.outcome.steps));
    state.counters["days_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyLongEndlessDay)->Unit(benchmark::kMillisecond);

// The same day cut where the ramps end (its first 4:16): what the long day costs more than this,
// over the steps it has more, is the cost of a step once the endless mode is at its hardest.
void BM_VerifyLongEndlessDayToTheRampsEnd(benchmark::State& state) {
    replay::Replay day = longEndlessDay();
    const std::int64_t cut = 256 * 60;
    while (!day.inputs.empty() && day.inputs.back().step >= cut)
        day.inputs.pop_back();
    day.outcome.steps = cut;
    const app::SharedData shared = app::SharedData::read(STUDYROOM_SOURCE_DATA_DIR);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            app::replayDay(day, STUDYROOM_SOURCE_DATA_DIR, game::registerGame, shared).verdict);
    state.counters["steps_per_day"] = benchmark::Counter(static_cast<double>(cut));
}
BENCHMARK(BM_VerifyLongEndlessDayToTheRampsEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
