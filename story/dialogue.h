#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/component.h"
#include "core/object.h"
#include "story/csv_reader.h"
#include "story/scenario.h"

namespace core {
class Engine;
class Registry;
}  // namespace core

namespace story {

// The story before a stage, one line per touch on the scenario canvas, with the speaker's
// portrait and bubble. When the stage's lines are used up it leaves for the day, or for the
// tutorial while a new player has not read it.
class dialogue : public core::Component {
  public:
    void start() override;
    void onDestroy() override;

    // Bound to the canvas's touch button.
    void buttonclick() { fClick(); }
    void fClick();

    // The end of a story, and Skip: the game day, or the tutorial while it has never been
    // finished. The stage number stays as the stage button or the next-stage button set it.
    static void leave(core::Engine& engine);

    static void describe(core::Registry& registry);

    // --- scene-supplied: the portraits, the boy's bubble, everyone else's, and the one label
    // both bubbles show.
    core::ObjectRef juingong, father, mother, sister, dog;
    core::ObjectRef TBM, TB;
    core::PartRef<core::TextLabel> characterText;

    // --- run-time
    std::vector<CsvRow> data;
    std::array<std::deque<Scenario>, 7> stageScenario;  // stageScenario1 to stageScenario7
    // Lines still to show per stage: they, not the queues, end a dialogue.
    std::int32_t cnt1 = 12, cnt2 = 10, cnt3 = 12, cnt4 = 13, cnt5 = 15, cnt6 = 12, cnt7 = 10;

  private:
    void load();
    std::int32_t& counter(int stage);
    void show(int stage, const Scenario& line);
    void bubble(const Scenario& line);
    void portraits(int stage, const Scenario& line);
    bool loaded_ = false;
};

}  // namespace story
