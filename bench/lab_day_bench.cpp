// One seeded day of the balance lab, played by each kind of player on one core: the cost that
// `studyroom --simulate` spreads over every core (its workers play their days one after another
// in one forked child each, as here, with the scenes and sound recipes read once). The whole table
// on every core is measured by the command itself: `studyroom --simulate --days 1000 --out DIR`
// prints its days a second.
#include <benchmark/benchmark.h>

#include <string>

#include "app/session/shared_data.h"
#include "lab/day.h"

namespace {

void BM_LabDay(benchmark::State& state, const std::string& policy, int stage) {
    lab::DayRules rules;
    rules.gameData = STUDYROOM_SOURCE_DATA_DIR;
    const app::SharedData shared = app::SharedData::read(STUDYROOM_SOURCE_DATA_DIR);
    rules.sounds = shared.sounds;
    rules.scenes = shared.scenes;
    std::uint64_t seed = 1;
    double frames = 0, cleared = 0;
    for (auto _ : state) {
        lab::DayResult r = lab::playDay({stage, policy, seed++}, rules);
        frames += static_cast<double>(r.frames);
        cleared += r.outcome == "clear";
        benchmark::DoNotOptimize(r);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames_per_day"] = benchmark::Counter(frames / n);
    state.counters["cleared"] = benchmark::Counter(cleared / n);
    state.counters["days_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_LabDay, careful_stage4, std::string("careful"), 4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabDay, slow_stage4, std::string("slow"), 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabDay, greedy_stage4, std::string("greedy"), 4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabDay, random_stage4, std::string("random"), 4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
