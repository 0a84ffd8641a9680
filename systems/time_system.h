#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/object.h"
#include "game/day_buttons.h"

namespace core {
class Registry;
}

namespace systems {

// Room for any clock text: "24 : 00" in a story day, "123456 : 59" after a very long endless day.
struct ClockText {
    char chars[32];
    int length = 0;
    std::string_view view() const { return {chars, static_cast<std::size_t>(length)}; }
};

// "9 : 00" ... "24 : 00": the hour, then the tens of minutes followed by a zero.
std::string_view formatStoryClock(ClockText& out, int hour, int tensOfMinutes);
// "0 : 05", "1 : 30", "12 : 00": whole minutes without a leading zero, seconds with two digits.
std::string_view formatEndlessClock(ClockText& out, int minutes, int seconds);
// A leaderboard's endless-mode score, in seconds, the same way: any 64-bit value, so a score
// from a foreign or damaged record reads as its minutes, never as a wrapped number.
std::string formatEndlessScore(std::int64_t seconds);

// The clock of a game day: ten game minutes per step from 9:00 to 24:00 in a story stage, minutes
// and seconds in the endless mode. It raises the meal prompts, turns the room to evening and
// night, and clears the stage at 24:00.
class TimeSystem : public core::Component {
  public:
    void start() override;
    void update() override;
    bool still() const override;
    void onDestroy() override;

    // The gameplay systems stand still while the clock is stopped (meal prompt, cleared day).
    void SystemStop();
    void SystemStart();
    void WindowChange();

    static void describe(core::Registry& registry);

    // --- scene-supplied
    core::PartRef<core::TextLabel> timeText;
    float timelong = 1.0f;
    float mealLong = 32.0f;
    float difficultyUp = 60.0f;
    core::ObjectRef allSystem, hungrySystem, stressUI, AngrySystem, LaughingSystem, MosquitoSystem,
        SnackSystem, ChallengSystem;
    std::vector<core::ObjectRef> button =
        std::vector<core::ObjectRef>(game::kEndOfDayButtons);  // phone first
    core::ObjectRef me;
    core::ObjectRef YesButton, NoButton;
    core::ObjectRef mealText;
    core::PartRef<core::TextLabel> mealTextlocal;
    core::ObjectRef Evening, Night;
    core::ObjectRef GameClear, clear;

    // --- run-time
    int timeHour = 0;
    bool goTime = false;

  private:
    void endlessStep(float now);
    void storyStep();
    void raiseStoryMeal();
    void clearStage();
    void showClock(std::string_view text);
    void showButtons(int count, bool on);
};

}  // namespace systems
