#include <array>

#include "lab/careful_policy.h"
#include "lab/greedy_policy.h"
#include "lab/policy.h"
#include "lab/random_policy.h"
#include "lab/slow_policy.h"

namespace lab {

namespace {

template <class P>
std::unique_ptr<Policy> make(std::uint64_t seed) {
    if constexpr (std::is_constructible_v<P, std::uint64_t>)
        return std::make_unique<P>(seed);
    else
        return std::make_unique<P>();
}

// Each kind with chance of its own draws it from the day's seed mixed with a constant of its
// own, so two kinds never share a stream and none shares the game's.
struct Kind {
    const char* name;
    std::uint64_t salt;
    std::unique_ptr<Policy> (*make)(std::uint64_t);
};

constexpr std::array<Kind, 4> kKinds{{
    {"careful", 0, &make<CarefulPolicy>},
    {"slow", 0x51ee9a7c3b1d2e4full, &make<SlowPolicy>},
    {"greedy", 0, &make<GreedyPolicy>},
    {"random", 0x7a3d9e1f00c4b265ull, &make<RandomPolicy>},
}};

}  // namespace

std::vector<std::string> policyNames() {
    std::vector<std::string> names;
    for (const Kind& k : kKinds)
        names.push_back(k.name);
    return names;
}

std::unique_ptr<Policy> makePolicy(const std::string& name, std::uint64_t daySeed) {
    for (const Kind& k : kKinds)
        if (name == k.name) return k.make(daySeed ^ k.salt);
    return nullptr;
}

}  // namespace lab
