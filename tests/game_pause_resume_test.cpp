// What the game manager picks up again after the pause menu has hidden it.
#include <gtest/gtest.h>

#include "state/game_state.h"
#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::PlayingState;
using game_testing::Day;
using systems::GameSystemPause;

void begin(Day& day) {
    day.frame();
    state::day(day.engine()).lastTimeNum = 1e9f;
    day.noVisits();
}

TEST(GamePauseResume, APauseDuringAWakeUpLeavesHimAsleepUntilTheNextPress) {
    Day day(1);
    begin(day);
    day.press("Canvas/Buttons/Sleeping");
    day.press("Canvas/Buttons/Computer");
    ASSERT_EQ(state::day(day.engine()).btncnt, 1);
    day.press("Canvas/Buttons/Pause");
    ASSERT_FALSE(day.shown("Game/GameManager"));
    day.seconds(3);
    day.press("Canvas/PauseMenu/Continue");
    ASSERT_TRUE(day.shown("Game/GameManager"));
    day.frame();
    // The interrupted wake-up is dropped, not finished.
    EXPECT_EQ(day.gm().playingState(), PlayingState::Sleeping);
    EXPECT_TRUE(state::session(day.engine()).sleep);
    EXPECT_EQ(state::day(day.engine()).btncnt, 0);
    EXPECT_TRUE(state::session(day.engine()).laterespond);
    EXPECT_FALSE(state::day(day.engine()).pauseBool);
    day.press("Canvas/Buttons/Drawing");
    EXPECT_EQ(state::day(day.engine()).btncnt, 1);
    day.seconds(1.0);
    EXPECT_EQ(day.gm().playingState(), PlayingState::Drawing);
    EXPECT_FALSE(state::session(day.engine()).laterespond);
}

TEST(GamePauseResume, APauseWithNothingToResumeIsSimplyOver) {
    Day day(1);
    begin(day);
    day.press("Canvas/Buttons/Pause");
    day.press("Canvas/PauseMenu/Continue");
    day.frame();
    EXPECT_FALSE(state::day(day.engine()).pauseBool);
    EXPECT_EQ(day.gm().playingState(), PlayingState::Studying);
}

TEST(GamePauseResume, OnALostDayTheSignalWaitsForTheNextDaysFirstFrame) {
    Day day(1);
    begin(day);
    day.gm().setGameover();
    state::session(day.engine()).visit0 = true;
    state::day(day.engine()).pauseBool = true;
    day.frames(10);
    EXPECT_TRUE(state::day(day.engine()).pauseBool);
    EXPECT_FALSE(day.shown("Canvas/Notices/Click"));  // no sudden opening replayed
    day.press("Canvas/GameOver/Retry");
    day.frame();
    EXPECT_FALSE(state::day(day.engine()).pauseBool);
    state::session(day.engine()).visit0 = false;
}

}  // namespace
