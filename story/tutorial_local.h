#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace story {

// The nine page texts of the tutorial, from the tutorial's table, in the display language.
class TutorialLocal : public core::Component {
  public:
    // Bound in the tutorial scene; fills every label (the labels must be filled before the
    // first page shows).
    void tutoriallist();

    static void describe(core::Registry& registry);

    core::PartRef<core::TextLabel> timeText, hungerText, stressText, studyText, yesText, phoneText,
        gameText, doodleText, sleepText;
};

}  // namespace story
