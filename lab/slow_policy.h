#pragma once

#include "core/random.h"
#include "lab/careful_policy.h"

namespace lab {

// The careful player with a human's reaction time: each new thing he decides to do is done
// only after a delay drawn from 250 to 600 ms, if it still needs doing then; a run of taps on
// the same thing (pushing his father out) goes at tapping speed once begun.
class SlowPolicy : public Policy {
  public:
    explicit SlowPolicy(std::uint64_t seed) : random_(seed) {}
    Press decide(const Sight& s) override;

  private:
    CarefulPolicy mind_;
    core::Random random_;
    Press planned_;
    double due_ = 0;
    Press lastDone_;
    double lastDoneAt_ = -1;
};

}  // namespace lab
