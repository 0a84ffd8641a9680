// The day clock: its texts, the meal prompts that stop it, the evening and the night, the endless
// mode's ramps and the clear at 24:00.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>

#include "save/keys.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"
#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::State;
using game_testing::Day;
using systems::TimeSystem;

// Checks the day clock in two ways: the text formatters are called directly, while the rest plays
// a headless Day from the fixture and reads the HUD label and the shared state. A story day starts
// at 9 : 00 and each time step adds ten minutes, so 24 : 00 is 90 steps away; in endless mode,
// stage 10, a step is one second. Tests that need a quiet day run one frame and then call
// noVisits, and runSteps carries the clock forward while refusing meals. The fixture leaves the
// gauges still, so stress or hunger cannot end these long days.
const char* const kTime = "Canvas/HUD/ClockPanel/Time";

// The second argument is the tens digit of the minutes, not the minutes: 16 and 5 give "16 : 50".
// Midnight stays 24 and does not wrap to 0, which the clear test relies on.
TEST(ClockText, StoryHoursHaveNoLeadingZeroAndMinutesComeInTens) {
    struct Case {
        int hour, tens;
        const char* text;
    };
    const Case cases[] = {{9, 0, "9 : 00"},
                          {9, 1, "9 : 10"},
                          {12, 0, "12 : 00"},
                          {16, 5, "16 : 50"},
                          {24, 0, "24 : 00"}};
    for (const auto& c : cases) {
        systems::ClockText t;
        EXPECT_EQ(systems::formatStoryClock(t, c.hour, c.tens), c.text);
    }
}

// Minutes are not folded into hours, so ten hours and 59 seconds read "600 : 59". The cases on
// both sides of ten seconds guard the padding zero.
TEST(ClockText, EndlessMinutesGrowWithoutAnHourAndSecondsKeepTwoDigits) {
    struct Case {
        int minutes, seconds;
        const char* text;
    };
    const Case cases[] = {{0, 0, "0 : 00"},   {0, 5, "0 : 05"},     {0, 9, "0 : 09"},
                          {0, 10, "0 : 10"},  {1, 0, "1 : 00"},     {1, 30, "1 : 30"},
                          {12, 0, "12 : 00"}, {600, 59, "600 : 59"}};
    for (const auto& c : cases) {
        systems::ClockText t;
        EXPECT_EQ(systems::formatEndlessClock(t, c.minutes, c.seconds), c.text);
    }
}

// A leaderboard row may hold any 64-bit score (a foreign or damaged record): it still reads as
// the clock does, never as a number cut to 32 bits.
TEST(ClockText, AnyEndlessScoreReadsAsMinutesAndSeconds) {
    // The score is a count of seconds split by 60: 65 gives 1 and 05. INT32_MAX is 35791394 * 60 +
    // 7, and one more must read 08 rather than wrap. The sign is written apart from the digits, so
    // -5 keeps its minus although its minutes are 0. INT64_MIN has no positive counterpart in 64
    // signed bits, so its magnitude cannot be had by plain negation.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 : 00"},
        {65, "1 : 05"},
        {3600, "60 : 00"},
        {std::int64_t{INT32_MAX}, "35791394 : 07"},
        {std::int64_t{INT32_MAX} + 1, "35791394 : 08"},
        {INT64_MAX, "153722867280912930 : 07"},
        {-5, "-0 : 05"},
        {-65, "-1 : 05"},
        {INT64_MIN, "-153722867280912930 : 08"},
    };
    for (const auto& [score, text] : cases)
        EXPECT_EQ(systems::formatEndlessScore(score), text) << score;
}

// The endless day's own tuning, as its first frame finds it.
class EndlessRamps : public ::testing::Test {
  protected:
    // Each test gets a fresh fixture object and so a freshly loaded endless day. No frame runs in
    // these tests, so the tuning changes only through the ramp functions they call.
    Day day{10};
};

TEST_F(EndlessRamps, FiveDifficultyIncreasesReachTheFloorsAndTheLongestVisitEvent) {
    struct After {
        int eventProb;
        float eventTime;
        int mosProb, pushing, catchMos;
    };
    // Row 0 is the untouched tuning and row k the state after k increases. EventProb stops at 2
    // after one increase, eventTime at 6 after two and mosProb at 2 after three, while pushingNum
    // keeps gaining 3 and catchMos 2 each time.
    const After expected[] = {{3, 4, 5, 10, 5},  {2, 5, 4, 13, 7},  {2, 6, 3, 16, 9},
                              {2, 6, 2, 19, 11}, {2, 6, 2, 22, 13}, {2, 6, 2, 25, 15}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // The first pass skips the ramp so that the starting values are checked too.
        if (k > 0) state::difficultyRamp(state::tuning(day.engine()));
        EXPECT_EQ(state::tuning(day.engine()).EventProb, expected[k].eventProb);
        EXPECT_FLOAT_EQ(state::tuning(day.engine()).eventTime, expected[k].eventTime);
        EXPECT_EQ(state::tuning(day.engine()).mosProb, expected[k].mosProb);
        EXPECT_EQ(state::tuning(day.engine()).pushingNum, expected[k].pushing);
        EXPECT_EQ(state::tuning(day.engine()).catchMos, expected[k].catchMos);
    }
}

TEST_F(EndlessRamps, EightMealsBringTheFamilyDownToSevenSecondsWhereItStays) {
    for (int meal = 1; meal <= 10; ++meal) {
        state::mealRamp(state::tuning(day.engine()));
        // The limit starts at 15 and loses one per meal: 14 after the first, 7 after the eighth.
        // Meals nine and ten show that it goes no lower.
        EXPECT_FLOAT_EQ(state::tuning(day.engine()).familySpawnMax, meal <= 8 ? 15.0f - meal : 7.0f)
            << meal;
    }
}

// Runs the clock through `steps` time steps, answering every meal prompt with No; the family
// stays away.
void runSteps(Day& day, int steps, const std::function<void()>& afterEachStep = {}) {
    for (int i = 0; i < steps; ++i) {
        // A step is recognised by lastTimeNum changing, so the old value has to be taken before
        // the first frame of the wait.
        float last = state::day(day.engine()).lastTimeNum;
        // A failed ASSERT leaves only this helper, not the calling test; the caller's own
        // expectations then run on a clock that stopped short.
        ASSERT_TRUE(day.until(
            [&] {
                // The condition is checked before each frame, so a No queued here is handled by
                // the frame that follows. Without it the prompt would hold the clock until the
                // five seconds ran out.
                if (day.shown("Canvas/MealPrompt/No")) day.click("Canvas/MealPrompt/No");
                return state::day(day.engine()).lastTimeNum != last;
            },
            5.0));
        if (afterEachStep) afterEachStep();
    }
}

TEST(GameClock, EndlessSecondsRollIntoMinutes) {
    Day day(10);
    day.frame();
    day.noVisits();
    EXPECT_EQ(day.text(kTime), "0 : 00");
    std::vector<std::string> seen;
    // The callback runs after each step, so seen[i] holds the text after i + 1 seconds: seen[8] is
    // 0 : 09 and seen[59] is 1 : 00.
    runSteps(day, 61, [&] { seen.push_back(day.text(kTime)); });
    EXPECT_EQ(seen[8], "0 : 09");
    EXPECT_EQ(seen[9], "0 : 10");
    EXPECT_EQ(seen[58], "0 : 59");
    EXPECT_EQ(seen[59], "1 : 00");
    EXPECT_EQ(seen[60], "1 : 01");
    EXPECT_EQ(state::day(day.engine()).timeMinute, 1);
    EXPECT_EQ(state::session(day.engine()).timeSecond, 1);
    // The evening belongs to the story clock; an endless day does not reach it by passing a
    // minute.
    EXPECT_FALSE(day.shown("Room/Evening"));
}

TEST(GameClock, EndlessMealsComeEveryThirtyTwoSecondsAndFasterFamily) {
    Day day(10);
    day.frame();
    day.noVisits();
    int prompts = 0;
    // A meal that falls due on a step is still unanswered when the callback runs, and the next
    // step refuses it, so each meal is counted once.
    runSteps(day, 100, [&] {
        if (state::day(day.engine()).mealTime) ++prompts;
    });
    EXPECT_EQ(prompts, 3);  // at 32, 64 and 96 s
    // Three meals take the limit from 15 to 12, although every one of them was refused.
    EXPECT_FLOAT_EQ(state::tuning(day.engine()).familySpawnMax, 12.0f);
    EXPECT_EQ(state::tuning(day.engine()).EventProb, 2);  // one difficulty increase, at 60 s
}

TEST(GameClock, AStoryDayTurnsToEveningAt1610AndToNightAt2010) {
    Day day(1);
    day.frame();
    day.noVisits();
    // Both start as true, the failing value, so the test also fails if the clock never shows 16 :
    // 00 or 20 : 00.
    bool eveningBefore = true, nightBefore = true;
    // Ninety steps of ten minutes are the fifteen hours from 9 : 00 to 24 : 00.
    runSteps(day, 90, [&] {
        const std::string& t = day.text(kTime);
        if (t == "16 : 00") eveningBefore = day.shown("Room/Evening");
        if (t == "16 : 10") {
            EXPECT_TRUE(day.shown("Room/Evening"));
        }
        if (t == "20 : 00") nightBefore = day.shown("Room/Night");
        if (t == "20 : 10") {
            EXPECT_TRUE(day.shown("Room/Night"));
        }
    });
    EXPECT_FALSE(eveningBefore);
    EXPECT_FALSE(nightBefore);
    EXPECT_EQ(day.text(kTime), "24 : 00");
}

TEST(GameClock, AMealPromptHoldsTheClockUntilAnswered) {
    Day day(1);
    day.frame();
    day.noVisits();
    ASSERT_TRUE(day.until([&] { return day.shown("Canvas/MealPrompt"); }, 30));
    EXPECT_EQ(day.text(kTime), "12 : 00");
    // While the question is open, the activity and answer buttons and the game manager's object
    // are hidden, but pausing must remain possible.
    EXPECT_FALSE(day.shown("Canvas/Buttons/Phone"));
    EXPECT_FALSE(day.shown("Canvas/Buttons/Answer"));
    EXPECT_TRUE(day.shown("Canvas/Buttons/Pause"));
    EXPECT_FALSE(day.shown("Game/GameManager"));
    day.seconds(10);
    EXPECT_EQ(day.text(kTime), "12 : 00");
    // More than a step's time has passed: the answer moves the clock on the same frame.
    day.press("Canvas/MealPrompt/Yes");
    EXPECT_EQ(day.text(kTime), "12 : 10");
    EXPECT_FALSE(day.shown("Canvas/MealPrompt"));
    EXPECT_TRUE(day.shown("Canvas/Buttons/Phone"));
    EXPECT_TRUE(day.shown("Game/GameManager"));
    // The answer restarts the wait for the next visit from the present moment. It overwrites one
    // of the two values set by noVisits; the huge familySpawn is left to keep the family away.
    EXPECT_FLOAT_EQ(state::day(day.engine()).lastFamilySpawn, day.now());
}

// Noon's meal falls due while the family is at the door (he has answered).
void mealDueWithTheFamilyAtTheDoor(Day& day) {
    day.frame();
    // At 11 : 50 the next step brings noon, so a visit started now is still going on when the meal
    // falls due. That is also why noVisits is not called here.
    ASSERT_TRUE(day.until([&] { return day.text(kTime) == "11 : 50"; }, 30));
    day.visitNow();
    // next is false while a visit is under way and true again once it is over.
    ASSERT_TRUE(day.until([&] { return !state::day(day.engine()).next; }, 1));
    // A visitor who knocks has to be answered; otherwise the knock could run out and lose the day
    // before noon.
    if (day.gm().AnsweringWait) day.press("Canvas/Buttons/Answer");
    ASSERT_TRUE(day.until([&] { return state::day(day.engine()).mealTime; }, 2));
}

TEST(GameClock, AMealDueDuringAVisitWaitsForTheFamilyToLeave) {
    Day day(1);
    // The helper's ASSERT only leaves the helper, so this wrapper is what ends the test when the
    // setup fails.
    ASSERT_NO_FATAL_FAILURE(mealDueWithTheFamilyAtTheDoor(day));
    // The clock goes on while they are at the door.
    day.seconds(1.0);
    EXPECT_FALSE(day.shown("Canvas/MealPrompt"));
    EXPECT_NE(day.text(kTime), "12 : 00");
    ASSERT_TRUE(day.until([&] { return state::day(day.engine()).next; }, 10));
    day.frame();
    EXPECT_TRUE(day.shown("Canvas/MealPrompt"));
}

TEST(GameClock, AMealDueWhenTheFamilyCatchesHimIsNeverAsked) {
    Day day(1);
    ASSERT_NO_FATAL_FAILURE(mealDueWithTheFamilyAtTheDoor(day));
    day.gm().setGameover();
    day.seconds(10);
    // The end of the visit is what would release the waiting meal. Setting it by hand shows that
    // the loss has dropped the meal for good, not merely delayed it.
    state::day(day.engine()).next = true;  // as if they had left
    day.seconds(1);
    EXPECT_FALSE(day.shown("Canvas/MealPrompt"));
    EXPECT_FALSE(state::day(day.engine()).mealTime);
    // An open prompt hides this object, so seeing it is a second sign that none was opened.
    EXPECT_TRUE(day.shown("Game/GameManager"));
    EXPECT_TRUE(day.shown("Canvas/GameOver"));
}

TEST(GameClock, TheMealQuestionFollowsTheStoredLanguageInStoriesOnly) {
    struct Case {
        int stage;
        int stored;
        const char* question;
    };
    // The stored 1 selects English on stage 1, but stage 10 asks in Korean with the same value
    // stored.
    const Case cases[] = {{1, 0, "식사 시간이다! 밥을 먹을까?"},
                          {1, 1, "Meal Time! Should I join?"},
                          {10, 1, "식사 시간이다! 밥을 먹을까?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + "/" + std::to_string(c.stored));
        Day day(c.stage);
        save::write(day.prefs(), save::kLanguage, c.stored);
        // The placeholder makes sure that the text read below was written during the day and did
        // not just come with the scene.
        day.at("Canvas/MealPrompt/Question").label()->setText("?");
        day.frame();
        day.noVisits();
        // What the clock asks when the meal falls due; the prompt's own label holder asks
        // again by the flag alone when the prompt shows.
        ASSERT_TRUE(day.until([&] { return state::day(day.engine()).mealTime; }, 40));
        EXPECT_EQ(day.text("Canvas/MealPrompt/Question"), c.question);
    }
}

TEST(GameClock, TwentyFourHundredClearsTheStageStoresItAndReportsIt) {
    Day day(3);
    day.frame();
    day.noVisits();
    // The ninetieth step is the one that reaches 24 : 00 and clears the day, so no further frame
    // is needed before the checks.
    runSteps(day, 90);
    EXPECT_EQ(day.text(kTime), "24 : 00");
    EXPECT_EQ(day.gm().state(), State::Clear);
    EXPECT_EQ(save::read(day.prefs(), save::stageClear(3)), "Clear");
    EXPECT_DOUBLE_EQ(day.services().progress(state::gpgsIds(day.engine()).achievement_stage3_clear),
                     100.0);
    EXPECT_TRUE(day.shown("Canvas/ClearPanel"));
    EXPECT_FALSE(day.shown("Canvas/GameOver"));
    EXPECT_FALSE(day.shown("Canvas/Buttons/Pause"));
    EXPECT_FALSE(day.shown("Game/Clock"));
    EXPECT_FALSE(day.shown("Game/Clock/Music"));
    // The clock stays stopped for the rest of the day.
    day.seconds(5);
    EXPECT_EQ(day.text(kTime), "24 : 00");
    EXPECT_FALSE(state::day(day.engine()).mealTime);
}

TEST(GameClock, AStageNumberWithoutAStoryStillClearsButStoresNothing) {
    Day day(8);
    day.frame();
    day.noVisits();
    runSteps(day, 90);
    EXPECT_EQ(day.gm().state(), State::Clear);
    // Stage 8 reaches the clear like any other day, but it must not mark one of the seven story
    // stages as cleared.
    for (int n = 1; n <= 7; ++n)
        EXPECT_FALSE(day.prefs().has(save::stageClear(n).name)) << n;
}

TEST(GameClock, ALostDayStopsTheClockAndNeverClears) {
    Day day(1);
    day.frame();
    day.noVisits();
    // Five steps from 9 : 00 give 9 : 50, the time that must still be shown after the 100 seconds
    // that follow the loss.
    runSteps(day, 5);
    day.gm().setGameover();
    day.seconds(100);
    EXPECT_EQ(day.text(kTime), "9 : 50");
    EXPECT_EQ(day.gm().state(), State::Gameover);
    EXPECT_FALSE(day.prefs().has("Stage1Clear"));
}

}  // namespace
