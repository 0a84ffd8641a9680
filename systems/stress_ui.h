#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace systems {

// The boy's stress: studying raises it, the four activities lower it, a full gauge loses the day.
class StressUI : public core::Component {
  public:
    void start() override;
    void update() override;
    bool still() const override;
    void mosqutioActive();
    static void describe(core::Registry& registry);

    core::PartRef<core::Slider> Stress;
    float StressUpTime = 0.1f;
};

}  // namespace systems
