// What the game manager picks up again after the pause menu has hidden it.
#include <gtest/gtest.h>

#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::PlayingState;
using game_testing::Day;
using systems::GameSystemPause;

void begin(Day& day) {
    day.frame();
    systems::TimeSystem::lastTimeNum = 1e9f;
    day.noVisits();
}

TEST(GamePauseResume, APauseDuringAWakeUpLeavesHimAsleepUntilTheNextPress) {
    Day day(1);
    begin(day);
    day.press("Canvas/Buttons/Sleeping");
    day.press("Canvas/Buttons/Computer");
    ASSERT_EQ(GameManager::btncnt, 1);
    day.press("Canvas/Buttons/Pause");
    ASSERT_FALSE(day.shown("Game/GameManager"));
    day.seconds(3);
    day.press("Canvas/PauseMenu/Continue");
    ASSERT_TRUE(day.shown("Game/GameManager"));
    day.frame();
    // The interrupted wake-up is dropped, not finished.
    EXPECT_EQ(day.gm().playingState(), PlayingState::Sleeping);
    EXPECT_TRUE(GameManager::sleep);
    EXPECT_EQ(GameManager::btncnt, 0);
    EXPECT_TRUE(GameManager::laterespond);
    EXPECT_FALSE(GameSystemPause::pauseBool);
    day.press("Canvas/Buttons/Drawing");
    EXPECT_EQ(GameManager::btncnt, 1);
    day.seconds(1.0);
    EXPECT_EQ(day.gm().playingState(), PlayingState::Drawing);
    EXPECT_FALSE(GameManager::laterespond);
}

TEST(GamePauseResume, APauseWithNothingToResumeIsSimplyOver) {
    Day day(1);
    begin(day);
    day.press("Canvas/Buttons/Pause");
    day.press("Canvas/PauseMenu/Continue");
    day.frame();
    EXPECT_FALSE(GameSystemPause::pauseBool);
    EXPECT_EQ(day.gm().playingState(), PlayingState::Studying);
}

TEST(GamePauseResume, OnALostDayTheSignalWaitsForTheNextDaysFirstFrame) {
    Day day(1);
    begin(day);
    day.gm().setGameover();
    GameManager::visit0 = true;
    GameSystemPause::pauseBool = true;
    day.frames(10);
    EXPECT_TRUE(GameSystemPause::pauseBool);
    EXPECT_FALSE(day.shown("Canvas/Notices/Click"));  // no sudden opening replayed
    day.press("Canvas/GameOver/Retry");
    day.frame();
    EXPECT_FALSE(GameSystemPause::pauseBool);
    GameManager::visit0 = false;
}

}  // namespace
