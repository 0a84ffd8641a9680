#pragma once

#include "core/random.h"
#include "lab/policy.h"

namespace lab {

// Presses whatever is on screen, at random, a few times a second: the floor every other kind
// of player should beat.
class RandomPolicy : public Policy {
  public:
    explicit RandomPolicy(std::uint64_t seed) : random_(seed) {}
    Press decide(const Sight& s) override;

  private:
    core::Random random_;
};

}  // namespace lab
