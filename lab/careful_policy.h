#pragma once

#include "lab/gauge_memory.h"
#include "lab/policy.h"

namespace lab {

// Studies the moment anyone comes and answers a knock at once, studying; plays between visits,
// on the computer or the phone while its bar has room, else by drawing; never sleeps (a
// sleeper takes a second to wake, longer than a door that flies open gives him); joins a meal only
// when it cannot overfill him; eats every snack, swats the mosquito and pushes his father out.
class CarefulPolicy : public Policy {
  public:
    Press decide(const Sight& s) override;

  private:
    Control rest(const Sight& s) const;
    GaugeMemory memory_;
};

}  // namespace lab
