#pragma once

#include <string>

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// The language of the game's labels: a class-wide flag that follows the device each time a
// LanguageOption starts, and the player's stored choice, which only the two buttons write.
class LanguageOption : public core::Component {
  public:
    void start() override;

    // Bound to the Korean and the English button.
    void buttonclickkor();
    void buttonclickeng();
    void fClick();
    void gClick();

    static void describe(core::Registry& registry);

    // --- scene-supplied: the infinite-mode button's lock note, subtitle and caption, where the
    // scene holding the buttons also holds that button
    core::PartRef<core::TextLabel> high, low, ST;

    // --- run-time
    std::string localLanguage;

  private:
    void choose(int language);
};

}  // namespace frontend
