// The cost of the engine's frame itself: component updates and waiting routines.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "tests/engine_fixture.h"

namespace {

struct Trivial : core::Component {
    int ticks = 0;
    void update() override { ++ticks; }
};

struct Sleeper : core::Component {
    void start() override { startRoutine(loop()); }
    core::Routine loop() {
        for (;;)
            co_await wait(1000.0f);
    }
};

void BM_FrameOf100ObjectsWith3Components(benchmark::State& state) {
    testing_support::EngineFixture f;
    for (int i = 0; i < 100; ++i) {
        auto& o = f.engine->createObject("O" + std::to_string(i));
        for (int k = 0; k < 3; ++k)
            o.add<Trivial>();
    }
    f.engine->activateNewObjects();
    for (int i = 0; i < 10; ++i)
        f.step();
    long before = bench_alloc::count.load();
    for (auto _ : state)
        f.step();
    long allocs = bench_alloc::count.load() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["ns_per_component_update"] =
        benchmark::Counter(300.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf100ObjectsWith3Components);

void BM_FrameWith10WaitingRoutines(benchmark::State& state) {
    testing_support::EngineFixture f;
    for (int i = 0; i < 10; ++i)
        f.engine->createObject("R" + std::to_string(i)).add<Sleeper>();
    f.engine->activateNewObjects();
    for (int i = 0; i < 10; ++i)
        f.step();
    long before = bench_alloc::count.load();
    for (auto _ : state)
        f.step();
    long allocs = bench_alloc::count.load() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["waiting"] = static_cast<double>(f.engine->waitingRoutines());
}
BENCHMARK(BM_FrameWith10WaitingRoutines);

}  // namespace

BENCHMARK_MAIN();
