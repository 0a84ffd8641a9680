#pragma once

#include "lab/gauge_memory.h"
#include "lab/policy.h"

namespace lab {

// Plays as much as he dares: never studies unless someone comes; leaves a knock waiting until
// just before the phone would be taken; runs the computer and the phone close to full and
// naps when stress runs high; eats whenever there is food.
class GreedyPolicy : public Policy {
  public:
    Press decide(const Sight& s) override;

  private:
    Control play(const Sight& s) const;
    GaugeMemory memory_;
    double knockSeen_ = -1;  // when the knock notice came up; -1 while it is down
};

}  // namespace lab
