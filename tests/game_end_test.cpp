// The end of the day: what a lost day and a cleared day show and silence, the endless mode's best
// time, and the father's count.
#include <gtest/gtest.h>

#include "save/keys.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"
#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::State;
using game_testing::Day;
using systems::TimeSystem;

const char* const kButtons[] = {
    "Canvas/Buttons/Phone",      "Canvas/Buttons/Computer", "Canvas/Buttons/Drawing",
    "Canvas/Buttons/Sleeping",   "Canvas/Buttons/Studying", "Canvas/Buttons/Answer",
    "Canvas/Buttons/Pause",      "Canvas/MealPrompt/Yes",   "Canvas/MealPrompt/No",
    "Canvas/PauseMenu/Continue", "Canvas/PauseMenu/Main",   "Canvas/PauseMenu/Restart"};

bool anyButtonActive(Day& day) {
    for (auto* b : kButtons)
        if (day.at(b).activeSelf()) return true;
    return false;
}

// Ends the present endless day with the given clock.
void loseEndlessDayAt(Day& day, int minutes, int seconds) {
    day.frame();
    day.noVisits();
    state::day(day.engine()).timeMinute = minutes;
    state::session(day.engine()).timeSecond = seconds;
    day.gm().setGameover();
    day.frames(30);
}

TEST(GameEnd, ALostDaySilencesTheDayHidesTheButtonsAndOffersRetry) {
    Day day(1);
    day.frame();
    day.noVisits();
    day.press("Canvas/Buttons/Computer");
    ASSERT_TRUE(day.shown("Game/GameManager/ComputerSound"));
    ASSERT_TRUE(day.shown("Game/Clock/Music"));
    day.gm().setGameover();
    day.frame();
    EXPECT_TRUE(day.shown("Canvas/GameOver"));
    EXPECT_TRUE(day.shown("Canvas/GameOver/Retry"));
    EXPECT_TRUE(day.shown("Sounds/GameOver"));
    EXPECT_FALSE(day.shown("Game/Clock/Music"));
    EXPECT_FALSE(day.shown("Game/GameManager/ComputerSound"));
    EXPECT_FALSE(anyButtonActive(day));
    EXPECT_FALSE(day.shown("Canvas/Score"));
    EXPECT_FALSE(day.shown("Canvas/ClearPanel"));
    // The boy's look freezes where the day was lost.
    EXPECT_TRUE(day.flag("Room/Boy/Computer", "PlayingComputer"));
    // A story day never touches the endless record.
    EXPECT_FALSE(day.prefs().has("HighScore"));
    EXPECT_EQ(day.services().reportCount(state::gpgsIds(day.engine()).leaderboard_leaderboard), 0);
}

TEST(GameEnd, TheEndlessBestTimeIsKeptAndShownAndTheDayIsReportedForThePlayerSignedIn) {
    Day day(10);
    const auto& board = state::gpgsIds(day.engine()).leaderboard_leaderboard;
    struct Case {
        bool signedIn;
        int minutes, seconds;
        int best;
        const char* high;
        const char* current;
    };
    const Case cases[] = {{false, 5, 0, 300, "300", "300"},  // signed out: kept, not reported
                          {true, 2, 5, 300, "300", "125"},
                          {true, 1, 40, 300, "300", "100"},  // a worse day leaves the record
                          {true, 2, 5, 300, "300", "125"},   // so does a tie
                          {true, 6, 6, 366, "366", "366"}};
    int reports = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minutes) + ":" + std::to_string(c.seconds));
        if (c.signedIn && !day.services().isSignedIn()) {
            day.services().signIn([](bool) {});
            day.services().typeText("Mina\n");
            day.services().pump();
        }
        loseEndlessDayAt(day, c.minutes, c.seconds);
        EXPECT_EQ(save::read(day.prefs(), save::kHighScore), c.best);
        EXPECT_TRUE(day.shown("Canvas/Score"));
        EXPECT_EQ(day.text("Canvas/Score/High"), c.high);
        EXPECT_EQ(day.text("Canvas/Score/Curr"), c.current);
        // Once per game over, however many frames it lasts, and always the day's own time.
        if (c.signedIn) ++reports;
        EXPECT_EQ(day.services().reportCount(board), reports);
        if (c.signedIn) {
            EXPECT_EQ(day.services().lastScore(board), c.minutes * 60 + c.seconds);
        }
        day.press("Canvas/GameOver/Retry");
        EXPECT_EQ(state::session(day.engine()).stageDifficulty, 10);
    }
    EXPECT_TRUE(day.session().log().has("myScore :               300"));
    EXPECT_TRUE(day.session().log().has("HighScore :               0"));
    // The signed-out day is no one's: Mina's best of all time is her own 6:06.
    auto rows = day.services().leaderboardRows(board, core::Span::AllTime);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].player, "Mina");
    EXPECT_EQ(rows[0].entry.score, 366);
}

TEST(GameEnd, AGameOverAfterTheFathersVisitIsCountedOnce) {
    Day day(4);
    day.frame();
    day.noVisits();
    day.gm().character = game::visitor::Father;
    day.gm().setGameover();
    day.frames(100);
    EXPECT_EQ(save::read(day.prefs(), save::kFatherGameOver), 1);
    EXPECT_TRUE(day.session().log().has("Father1"));
    // Another day lost with someone else last at the door is not his.
    day.press("Canvas/GameOver/Retry");
    day.frame();
    day.noVisits();
    day.gm().character = game::visitor::Mother;
    day.gm().setGameover();
    day.frames(10);
    EXPECT_EQ(save::read(day.prefs(), save::kFatherGameOver), 1);
}

TEST(GameEnd, AClearedDayShowsItsPanelAndNoRetryOrScore) {
    Day day(10);
    day.frame();
    day.noVisits();
    // Only the clock clears a day in the game; here the game manager's own block is shown alone.
    day.gm().setClear();
    day.frame();
    EXPECT_TRUE(day.shown("Canvas/ClearPanel"));
    EXPECT_FALSE(day.shown("Game/Clock/Music"));
    EXPECT_FALSE(anyButtonActive(day));
    EXPECT_FALSE(day.shown("Canvas/GameOver"));
    EXPECT_FALSE(day.shown("Canvas/Score"));
    EXPECT_FALSE(day.prefs().has("HighScore"));
}

}  // namespace
