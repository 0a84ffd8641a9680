// What the name rule costs where names arrive: a plain name, sixteen emoji families (the most a
// name can hold in characters), the longest text the rule reads, and a stored megabyte.
#include <benchmark/benchmark.h>

#include <string>

#include "rules/player_name.h"

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

void checkName(benchmark::State& state, const std::string& name) {
    for (auto _ : state)
        benchmark::DoNotOptimize(rules::checkPlayerName(name));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(name.size()));
}

const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";

BENCHMARK_CAPTURE(checkName, plain, std::string("  Kim Minsu  "));
BENCHMARK_CAPTURE(checkName, korean_decomposed, repeat("\u1112\u1161\u11AB", 16));
BENCHMARK_CAPTURE(checkName, sixteen_families, repeat(kFamily, 16));
BENCHMARK_CAPTURE(checkName, longest_read, repeat("e\u0301", 1365));
BENCHMARK_CAPTURE(checkName, stored_megabyte, std::string(1 << 20, 'x'));

}  // namespace

BENCHMARK_MAIN();
