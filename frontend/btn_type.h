#pragma once

#include <cstdint>

#include "core/component.h"
#include "core/math.h"
#include "core/object.h"
#include "core/routine.h"

namespace core {
class Registry;
}

namespace frontend {

// What a menu button does.
enum class BTNType : std::int32_t {
    Start = 0,
    Option = 1,
    Challenge = 2,
    Back = 3,
    Stage1 = 4,
    Stage2 = 5,
    Stage3 = 6,
    Stage4 = 7,
    Stage5 = 8,
    Stage6 = 9,
    Stage7 = 10,
    Infinity = 11,
    Tutorial = 12,
    Credit = 13,
};

// One menu button: moves between the scenes, or picks a stage and opens its story.
class BtnType : public core::Component {
  public:
    // Bound by the scene to the button's click.
    void OnBtnClick();
    // A hidden button stops shaking where it stands: it goes back home first.
    void onDisable() override;

    static void describe(core::Registry& registry);

    // --- scene-supplied
    BTNType currentType = BTNType::Start;
    core::ObjectRef scenarioCanvas;                // stage buttons: where the story plays
    core::ObjectRef stageSelect;                   // stage buttons: the panel the story replaces
    core::PartRef<core::AudioSource> lockedSound;  // stage buttons: what a locked one says

  private:
    void chooseStage(int stage);
    // A locked stage's answer to a press: a short shake and the locked sound.
    void refuse();
    core::Routine shake();

    bool shaking_ = false;
    core::Vec3 home_{};
};

// Whether stage N's button acts: stage 1 always, a later one once the stage before it has
// been cleared (the stored value exactly "Clear").
bool stageOpen(const core::Engine& engine, int stage);

}  // namespace frontend
