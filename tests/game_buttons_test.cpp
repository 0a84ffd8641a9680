// The in-game buttons: meals joined and skipped, Retry, the next stage, the pause menu's way out,
// and the gauges the activity buttons bring up.
#include <gtest/gtest.h>

#include "game/progress.h"
#include "save/keys.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"
#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::State;
using game_testing::Day;
using systems::TimeSystem;

void raiseMealPrompt(Day& day) {
    state::day(day.engine()).mealTime = true;
    day.frame();
    ASSERT_TRUE(day.shown("Canvas/MealPrompt/Yes"));
}

TEST(GameButtons, MealsAreCountedAndReportedInWholeMultiplesOfTheDivisor) {
    struct Case {
        int storedBefore;
        double reported;
    };
    const Case cases[] = {{0, 0}, {33, 0}, {34, 100}, {68, 100}, {69, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedBefore + 1);
        Day day(1);
        day.frame();
        day.noVisits();
        save::write(day.prefs(), save::kMeal, c.storedBefore);
        save::write(day.prefs(), save::kNoMeal, c.storedBefore);
        state::day(day.engine()).hungryNum = 2.0f;
        raiseMealPrompt(day);
        day.press("Canvas/MealPrompt/Yes");
        EXPECT_EQ(save::read(day.prefs(), save::kMeal), c.storedBefore + 1);
        EXPECT_TRUE(day.session().log().has("MEAL:" + std::to_string(c.storedBefore + 1)));
        EXPECT_DOUBLE_EQ(day.services().progress(state::gpgsIds(day.engine()).achievement_yummy),
                         c.reported);
        EXPECT_FLOAT_EQ(state::day(day.engine()).hungryNum, 7.0f);
        raiseMealPrompt(day);
        day.press("Canvas/MealPrompt/No");
        EXPECT_EQ(save::read(day.prefs(), save::kNoMeal), c.storedBefore + 1);
        EXPECT_DOUBLE_EQ(
            day.services().progress(state::gpgsIds(day.engine()).achievement_pro_starver),
            c.reported);
    }
}

TEST(GameButtons, TwoClicksOnOnePromptCountOneMeal) {
    for (const char* answer : {"Canvas/MealPrompt/Yes", "Canvas/MealPrompt/No"}) {
        SCOPED_TRACE(answer);
        Day day(1);
        day.frame();
        day.noVisits();
        state::day(day.engine()).hungryNum = 2.0f;
        raiseMealPrompt(day);
        day.click(answer);  // both land in the same frame, before the prompt closes
        day.click(answer);
        day.frame();
        EXPECT_EQ(save::read(day.prefs(), save::kMeal) + save::read(day.prefs(), save::kNoMeal), 1);
        EXPECT_LE(state::day(day.engine()).hungryNum, 7.0f);
    }
}

TEST(CountProgress, WholeMultiplesOnlyAndNothingForADivisorThatIsNotPositive) {
    struct Case {
        int count, divisor;
        double percent;
    };
    const Case cases[] = {{34, 35, 0}, {35, 35, 100}, {70, 35, 200},
                          {24, 25, 0}, {5, 0, 0},     {5, -3, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(game::countProgress(c.count, c.divisor), c.percent)
            << c.count << " / " << c.divisor;
}

TEST(GameButtons, AMealDivisorSetToZeroReportsNothingInsteadOfStopping) {
    Day day(1);
    day.frame();
    day.noVisits();
    state::session(day.engine()).eatmeal = 0;
    raiseMealPrompt(day);
    day.press("Canvas/MealPrompt/Yes");
    EXPECT_EQ(save::read(day.prefs(), save::kMeal), 1);
    EXPECT_DOUBLE_EQ(day.services().progress(state::gpgsIds(day.engine()).achievement_yummy), 0.0);
}

TEST(GameButtons, SkippingAMealEndsAFoodComaAndLetsTheBoyWakeAgain) {
    Day day(1);
    day.frame();
    day.noVisits();
    day.press("Canvas/Buttons/Sleeping");
    state::day(day.engine()).fullSleep = true;
    state::day(day.engine()).btncnt = 1;
    raiseMealPrompt(day);
    day.press("Canvas/MealPrompt/No");
    EXPECT_FALSE(state::day(day.engine()).fullSleep);
    EXPECT_EQ(state::day(day.engine()).btncnt, 0);
    day.press("Canvas/Buttons/Studying");
    EXPECT_TRUE(state::session(day.engine()).laterespond);
}

TEST(GameButtons, RetryStartsANewDayOfTheSameStage) {
    for (int stage : {2, 10}) {
        SCOPED_TRACE(stage);
        Day day(stage);
        day.frame();
        day.gm().setGameover();
        day.frame();
        const GameManager* before = &day.gm();
        day.press("Canvas/GameOver/Retry");
        day.frame();
        EXPECT_NE(&day.gm(), before);
        EXPECT_EQ(day.gm().state(), State::Studying);
        EXPECT_EQ(state::session(day.engine()).stageDifficulty, stage);
        EXPECT_FALSE(day.shown("Canvas/GameOver"));
    }
}

TEST(GameButtons, NextStageRaisesTheStageOncePerButtonAndStopsAtSeven) {
    struct Case {
        int cleared;
        int next;
        const char* caption;
    };
    const Case cases[] = {{3, 4, "다음 스테이지"}, {6, 7, "다음 스테이지"}, {7, 7, "Retry"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cleared);
        Day day(c.cleared);
        day.frame();
        day.noVisits();
        // The last step of the day.
        day.clock().timeHour = 23;
        state::day(day.engine()).timeMinute = 5;
        ASSERT_TRUE(day.until([&] { return day.shown("Canvas/ClearPanel"); }, 2));
        EXPECT_EQ(day.text("Canvas/ClearPanel/NextStage"), c.caption);
        day.press("Canvas/ClearPanel/NextStage");
        EXPECT_EQ(state::session(day.engine()).stageDifficulty, c.next);
        EXPECT_TRUE(day.shown("Canvas/ScenarioCanvas"));
        EXPECT_FALSE(day.shown("Canvas/ClearPanel"));
        // The panel is gone, but a second press of the same button would change nothing.
        day.at("Canvas/ClearPanel").setActive(true);
        day.press("Canvas/ClearPanel/NextStage");
        EXPECT_EQ(state::session(day.engine()).stageDifficulty, c.next);
    }
}

TEST(GameButtons, ThePauseButtonOpensTheMenuAndMainLeavesForTheStageSelection) {
    Day day(1);
    day.frame();
    day.noVisits();
    day.press("Canvas/Buttons/Pause");
    EXPECT_TRUE(day.shown("Canvas/PauseMenu"));
    day.press("Canvas/PauseMenu/Main");
    EXPECT_EQ(day.engine().sceneName(), "StageSelect");
    // Back in through the stage's button and its story's Skip.
    save::write(day.prefs(), save::kTutorial, 1);
    day.press("Canvas/Stages/Stage1");
    day.press("Canvas/ScenarioCanvas/Skip");
    EXPECT_EQ(day.engine().sceneName(), "InGame");
}

TEST(GameButtons, ContinueAsksThePauseMenuToClose) {
    Day day(1);
    day.frame();
    ASSERT_FALSE(state::session(day.engine()).playContinue);
    // The menu closes on its own next frame update; the button only asks.
    day.at("Canvas/PauseMenu/Continue").get<game::PlayingType>()->OnBtnClick();
    EXPECT_TRUE(state::session(day.engine()).playContinue);
}

TEST(GameButtons, TheGaugeButtonsShowTheirGaugeEvenOnALostDay) {
    Day day(1);
    day.frame();
    day.noVisits();
    day.at("Canvas/HUD/Gauges/Anger").setActive(false);
    day.at("Canvas/HUD/Gauges/Laughing").setActive(false);
    day.gm().setGameover();
    // Hidden with the rest at the end of the day, so pressed here through their handlers.
    day.at("Canvas/Buttons/Computer").get<game::PlayingType>()->OnBtnClick();
    day.at("Canvas/Buttons/Phone").get<game::PlayingType>()->OnBtnClick();
    EXPECT_EQ(day.gm().state(), State::Gameover);
    EXPECT_EQ(day.gm().playingState(), game::PlayingState::Studying);
    EXPECT_TRUE(day.at("Canvas/HUD/Gauges/Anger").activeSelf());
    EXPECT_TRUE(day.at("Canvas/HUD/Gauges/Laughing").activeSelf());
}

}  // namespace
