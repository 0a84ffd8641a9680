#pragma once

#include <string>

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// The small label holders of the menus and the game day. Each fills its labels by the
// language rule: the knock, door and fruit notices and the story's touch prompt on their first
// frame; the credits line and the stage select's settings and challenge tabs each time their
// object is shown and again on its first frame (after a LanguageOption of the same scene has
// set the flag), which is how the scenes run those fills.

class DoorOpenLocal : public core::Component {
  public:
    void start() override;
    static void describe(core::Registry& registry);
    core::PartRef<core::TextLabel> doorsound1, doorsound2;
};

class FruitAlarmLocal : public core::Component {
  public:
    void start() override;
    static void describe(core::Registry& registry);
    core::PartRef<core::TextLabel> Fruittext;
};

class TouchLocal : public core::Component {
  public:
    void start() override;
    static void describe(core::Registry& registry);
    core::PartRef<core::TextLabel> Touchtext;
};

class CreditLocal : public core::Component {
  public:
    void onEnable() override { creditLocal(); }
    void start() override { creditLocal(); }
    void creditLocal();
    static void describe(core::Registry& registry);
    core::PartRef<core::TextLabel> instagram;
};

class StageSelectLocal : public core::Component {
  public:
    void onEnable() override {
        settings();
        challenges();
    }
    void start() override { onEnable(); }
    void settings();
    void challenges();
    static void describe(core::Registry& registry);
    core::PartRef<core::TextLabel> setting1, Challenge1, Challenge2;
};

// A marker the scenes carry on their canvases; it does nothing.
class Localization : public core::Component {
  public:
    static void describe(core::Registry& registry);
};

// Any other two-language text of a scene (captions, button labels): `label`, or the label of
// its own object, gets `korean` or `english` by the language rule each time this object is
// shown and on its first frame, so a panel opened later in the game never flashes the other
// language. A caption that
// the game itself rewrites later is filled from a shown object instead, once at the load.
class LabelLocal : public core::Component {
  public:
    void onEnable() override { fill(); }
    // Again on the first frame: the language settings of the same scene set the flag on
    // theirs, after the scene's objects have been shown.
    void start() override { fill(); }
    void fill();
    static void describe(core::Registry& registry);
    std::string korean, english;
    core::PartRef<core::TextLabel> label;
};

}  // namespace frontend
