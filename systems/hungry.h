#pragma once

#include <vector>

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace systems {

// Fullness, its gauge and the food coma.
class Hungry : public core::Component {
  public:
    void start() override;
    void update() override;
    bool still() const override;
    core::Routine fullsleep(float duration);
    static void describe(core::Registry& registry);

    core::PartRef<core::Slider> hungry;
    float hungryTime = 5.0f;
    std::vector<core::ObjectRef> button;  // the six action buttons, phone first
    float fullSleeptime = 0;
    float fullsleepDuring = 7.0f;
    float lasttime = 0;
    // The overfill standing now came from a fruit, and nothing has been eaten on top of it.
    bool fruitFull = false;
};

// Makes the snack item appear at random places at fixed intervals.
class Snack : public core::Component {
  public:
    void start() override;
    void update() override;
    bool still() const override;
    core::Routine mosquito();  // one appearance of the snack (the name is the game's own)
    static void describe(core::Registry& registry);

    core::ObjectRef snack;
    float snacktime = 5.0f;
    float positionXmin = -7.0f, positionXmax = 1.0f, positionYmin = -4.0f, positionYmax = 2.0f;
    core::PartRef<core::AudioSource> audioSource;
    core::Clip clip;
};

// The touchable snack.
class SnackItem : public core::Component {
  public:
    void onTouch() override;
    static void describe(core::Registry& registry);

    core::ObjectRef snack;
};

}  // namespace systems
