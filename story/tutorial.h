#pragma once

#include <cstdint>

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace story {

// The nine explanation pages, one per touch. The first completed reading marks the tutorial
// done and goes straight into the day of the stage already chosen; later readings return to
// the stage select.
class Tutorial : public core::Component {
  public:
    void buttonclick() { fClick(); }
    void fClick();
    void onDestroy() override;

    static void describe(core::Registry& registry);

    // --- scene-supplied: the pages in the order they are read
    core::ObjectRef time, hunger, stress, study, yes, phone, game, doodle, sleep;

    // --- run-time: pages still to show, 9 down to 0
    std::int32_t cnt = 9;

  private:
    bool leaving_ = false;
};

}  // namespace story
