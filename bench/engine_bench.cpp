// The cost of the engine's frame itself: component updates, how deep in the tree they sit and how
// many objects there are, waiting routines, and hiding a subtree that holds many of them.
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

// Starts a long wait every time its object is shown.
struct ShownSleeper : core::Component {
    void onEnable() override { startRoutine(loop()); }
    core::Routine loop() {
        for (;;)
            co_await wait(1000.0f);
    }
};

void reportUpdates(benchmark::State& state, double perFrame) {
    state.counters["ns_per_component_update"] =
        benchmark::Counter(perFrame * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameOf100ObjectsWith3Components(benchmark::State& state) {
    testing_support::EngineFixture f;
    for (int i = 0; i < 100; ++i) {
        auto& o = f.engine->createObject("O");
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
        f.engine->createObject("R").add<Sleeper>();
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

// 300 updating components on 100 objects that hang below a chain of depth ancestors.
void BM_ComponentUpdateAtDepth(benchmark::State& state) {
    testing_support::EngineFixture f;
    core::Object* parent = nullptr;
    for (int d = 0; d < state.range(0); ++d)
        parent = &f.engine->createObject("D", parent);
    for (int i = 0; i < 100; ++i) {
        auto& o = f.engine->createObject("O", parent);
        for (int k = 0; k < 3; ++k)
            o.add<Trivial>();
    }
    f.engine->activateNewObjects();
    for (int i = 0; i < 10; ++i)
        f.step();
    for (auto _ : state)
        f.step();
    reportUpdates(state, 300.0);
}
BENCHMARK(BM_ComponentUpdateAtDepth)->Arg(0)->Arg(10)->Arg(50);

// A big scene: 100,000 objects in groups of 100 below 1,000 parents, one updating component each.
void BM_ComponentUpdateWith100000Objects(benchmark::State& state) {
    testing_support::EngineFixture f;
    for (int g = 0; g < 1000; ++g) {
        auto& group = f.engine->createObject("G");
        for (int i = 0; i < 99; ++i)
            f.engine->createObject("O", &group).add<Trivial>();
        group.add<Trivial>();
    }
    f.engine->activateNewObjects();
    for (int i = 0; i < 3; ++i)
        f.step();
    for (auto _ : state)
        f.step();
    reportUpdates(state, 100000.0);
}
BENCHMARK(BM_ComponentUpdateWith100000Objects)->Unit(benchmark::kMillisecond);

// Hiding one parent whose children hold N waiting routines between them ends all of them. The
// showing again that starts them anew is not timed.
void BM_HideSubtreeWithWaitingRoutines(benchmark::State& state) {
    testing_support::EngineFixture f;
    auto& top = f.engine->createObject("Top");
    for (int i = 0; i < state.range(0); ++i)
        f.engine->createObject("S", &top).add<ShownSleeper>();
    f.engine->activateNewObjects();
    f.step();
    for (auto _ : state) {
        top.setActive(false);
        state.PauseTiming();
        if (f.engine->waitingRoutines() != 0) state.SkipWithError("routines left waiting");
        top.setActive(true);
        f.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HideSubtreeWithWaitingRoutines)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
