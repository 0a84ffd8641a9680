#pragma once

#include <string>

#include "challenges/service_label.h"

namespace core {
class Registry;
}

namespace challenges {

// Says on the endless day's score panel what the service answered to the day's score: a new
// best of all time, of this week or of today. Empty until (and unless) the service says so.
class NewBestLabel : public ServiceLabel {
  public:
    static void describe(core::Registry& registry);

  protected:
    std::string wanted() const override;
};

}  // namespace challenges
