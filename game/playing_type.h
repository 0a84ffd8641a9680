#pragma once

#include <cstdint>

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace game {

// The kinds of in-game button. Not the boy's activities of PlayingState: here Drawing and
// Sleeping swap places.
enum class Playing : std::int32_t {
    PlayingComputer = 0,
    PlayingPhone = 1,
    Drawing = 2,
    Sleeping = 3,
    Studying = 4,
    Retry = 5,
    Answer = 6,
    Yes = 7,
    No = 8,
    Pause = 9,
    Continue = 10,
    GoToMain = 11,
    NextStage = 12,
};

// One in-game button: its kind says what a click does.
class PlayingType : public core::Component {
  public:
    // Bound by the scene to the click of the button that carries this component.
    void OnBtnClick();

    static void describe(core::Registry& registry);

    // --- scene-supplied
    Playing playingType = Playing::Studying;
    core::ObjectRef laughing;        // phone button: the laughing gauge it shows
    core::ObjectRef angry;           // computer button: the anger gauge it shows
    core::ObjectRef Systems;         // pause button: the pause menu
    core::ObjectRef scenarioCanvas;  // next-stage button: where the next stage's story plays
    core::ObjectRef Hide;            // next-stage button: what the story replaces

    // --- run-time: this next-stage button has already raised the stage number
    bool btncnt = false;

  private:
    void joinMeal();
    void skipMeal();
    void nextStage();
};

}  // namespace game
