#pragma once

#include <cstdint>

namespace core {

// The game's one source of chance (PCG32, our own so that a seed replays a day exactly on
// every standard library).
class Random {
  public:
    explicit Random(std::uint64_t seed = 0x853c49e6748fea9bull) { reseed(seed); }
    void reseed(std::uint64_t seed);

    // [a, b): b is never drawn. An empty range gives a.
    int range(int a, int b);
    // [a, b]: both ends reachable.
    float range(float a, float b);

    std::uint32_t next();

    // The whole generator: a replayed day draws what its recording drew.
    struct State {
        std::uint64_t state = 0, inc = 0;
    };
    State save() const { return {state_, inc_}; }
    // The increment of a PCG stream is always odd; an even one is made odd.
    void restore(State s) {
        state_ = s.state;
        inc_ = s.inc | 1u;
    }
    // The mapping of one raw draw onto [a, b]: 0 gives a, the largest draw gives b.
    static float realFromBits(std::uint32_t bits, float a, float b);

  private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace core
