#pragma once

#include "core/component.h"
#include "core/object.h"
#include "game/laughter_level.h"

namespace core {
class Registry;
}

namespace systems {

// Anger from long computer games; full anger loses the day.
class Angry : public core::Component {
  public:
    void start() override;
    void update() override;
    bool still() const override;
    static void describe(core::Registry& registry);

    core::PartRef<core::Slider> angry;
    float angryTime = 0.1f;
};

// Laughter from long phone videos; the same machine as Angry with its own fields.
class Laughing : public core::Component, public game::LaughterLevel {
  public:
    void start() override;
    void update() override;
    bool still() const override;
    float laughterLevel() const override { return laughingNum; }
    static void describe(core::Registry& registry);

    core::PartRef<core::Slider> laughing;
    float laughingTime = 0.1f;
    float laughingNum = 0;
};

}  // namespace systems
