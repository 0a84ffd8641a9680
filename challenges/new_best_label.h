#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace challenges {

// Says on the endless day's score panel what the service answered to the day's score: a new
// best of all time, of this week or of today. Empty until (and unless) the service says so.
class NewBestLabel : public core::Component {
  public:
    void update() override;
    static void describe(core::Registry& registry);

    core::PartRef<core::TextLabel> label;
};

}  // namespace challenges
