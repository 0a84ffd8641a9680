// A whole stage-1 day played well, from 9:00 to the clear at 24:00.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "save/keys.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"
#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::PlayingState;
using game::State;
using game_testing::Day;
using systems::TimeSystem;

const char* const kTime = "Canvas/HUD/ClockPanel/Time";

// A careful player: draws between visits, studies the moment anyone comes, answers every knock
// once he is at his books, and joins each meal after thinking it over for three seconds.
struct Player {
    explicit Player(Day& d) : day(d) {}
    Day& day;
    float promptSince = -1;
    std::vector<std::string> heldAt;  // clock texts seen while a prompt was up

    void beforeFrame() {
        if (day.shown("Canvas/MealPrompt/Yes")) {
            if (promptSince < 0) promptSince = day.now();
            heldAt.push_back(day.text(kTime));
            if (day.now() - promptSince >= 3.0f) day.click("Canvas/MealPrompt/Yes");
            return;
        }
        promptSince = -1;
        if (!day.shown("Game/GameManager")) return;
        GameManager& gm = day.gm();
        if (!state::day(day.engine()).next && gm.state() == State::Playing)
            day.click("Canvas/Buttons/Studying");
        else if (gm.AnsweringWait && gm.state() == State::Studying)
            day.click("Canvas/Buttons/Answer");
        else if (state::day(day.engine()).next && gm.playingState() != PlayingState::Drawing &&
                 state::day(day.engine()).btncnt == 0)
            day.click("Canvas/Buttons/Drawing");
    }
};

TEST(GameStoryDay, ACarefulPlayerClearsStageOneInNinetySteps) {
    Day day(1, 2024);
    Player player(day);
    day.frame();
    std::vector<std::string> texts{day.text(kTime)};
    std::string eveningFrom, nightFrom;
    int visits = 0;
    bool wasNext = true;
    while (day.shown("Game/Clock") && day.now() < 300) {
        player.beforeFrame();
        float last = state::day(day.engine()).lastTimeNum;
        day.frame();
        if (wasNext && !state::day(day.engine()).next && !day.gm().visiting) ++visits;
        wasNext = state::day(day.engine()).next;
        if (state::day(day.engine()).lastTimeNum != last) texts.push_back(day.text(kTime));
        if (eveningFrom.empty() && day.shown("Room/Evening")) eveningFrom = day.text(kTime);
        if (nightFrom.empty() && day.shown("Room/Night")) nightFrom = day.text(kTime);
        ASSERT_NE(day.gm().state(), State::Gameover) << "lost at " << day.text(kTime);
    }
    EXPECT_EQ(texts.front(), "9 : 00");
    EXPECT_EQ(texts.back(), "24 : 00");
    EXPECT_EQ(texts.size(), 91u);  // the first frame's text and ninety steps
    EXPECT_EQ(eveningFrom, "16 : 10");
    EXPECT_EQ(nightFrom, "20 : 10");
    EXPECT_GT(visits, 5);

    // Both prompts held the clock for the three seconds they were up.
    ASSERT_FALSE(player.heldAt.empty());
    for (const auto& t : player.heldAt)
        EXPECT_TRUE(t == "12 : 00" || t == "18 : 00") << t;
    EXPECT_EQ(save::read(day.prefs(), save::kMeal), 2);

    EXPECT_EQ(day.gm().state(), State::Clear);
    EXPECT_TRUE(day.shown("Canvas/ClearPanel"));
    EXPECT_EQ(save::read(day.prefs(), save::stageClear(1)), "Clear");
    EXPECT_DOUBLE_EQ(day.services().progress(state::gpgsIds(day.engine()).achievement_stage1_clear),
                     100.0);
    EXPECT_EQ(day.services().reportCount(state::gpgsIds(day.engine()).achievement_stage1_clear), 1);
}

}  // namespace
