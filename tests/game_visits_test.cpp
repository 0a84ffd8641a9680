// The family at the door: the answer window and its phone penalty, unanswered knocks, the caught
// check, sudden openings, the dog, and the first-visit scripts of the early stages.
#include <gtest/gtest.h>

#include <algorithm>

#include "save/keys.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"
#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::State;
using game_testing::Day;

// The first frame, with the day clock held at 9:00 so that no meal prompt gets in the way.
void begin(Day& day) {
    day.frame();
    state::day(day.engine()).lastTimeNum = 1e9f;
}

// Brings on visits until one begins with a knock; the boy studies through the sudden openings
// in between, which are harmless to him.
void knockNow(Day& day) {
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(day.until([&] { return state::day(day.engine()).next; }, 60.0));
        day.visitNow();
        day.frame();
        if (day.gm().AnsweringWait) return;
        ASSERT_TRUE(
            day.until([&] { return state::day(day.engine()).next && !day.doorOpen(); }, 60.0));
    }
    FAIL() << "no knock in 64 visits";
}

// The same for a sudden opening: the frame on which the click sounds has just run.
void suddenOpeningNow(Day& day) {
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(day.until([&] { return state::day(day.engine()).next; }, 60.0));
        day.visitNow();
        day.frame();
        if (state::session(day.engine()).visit0) return;
        day.press("Canvas/Buttons/Answer");
        ASSERT_TRUE(
            day.until([&] { return state::day(day.engine()).next && !day.doorOpen(); }, 60.0));
    }
    FAIL() << "no sudden opening in 64 visits";
}

// The day's first visit, knock or sudden opening, answered at once, up to the door closing.
void firstVisitUntilTheDoorCloses(Day& day) {
    day.visitNow();
    day.frame();
    if (day.gm().AnsweringWait) day.press("Canvas/Buttons/Answer");
    ASSERT_TRUE(day.until([&] { return day.doorOpen(); }, 1.0));
    ASSERT_TRUE(day.until([&] { return !day.doorOpen(); }, 10.0));
}

// Answers the knock that has just begun so that the frame seeing the press is `frames` frames
// after the knock.
void answerAfter(Day& day, int frames) {
    day.frames(frames - 1);
    day.press("Canvas/Buttons/Answer");
}

// When a clip last started, or -1.
double lastEvent(Day& day, platform::RecordingAudio::Kind kind, const char* clip) {
    core::Clip c = day.engine().clip(clip);
    double at = -1;
    for (auto& e : day.session().recording().events())
        if (e.kind == kind && e.clip == c.id) at = e.time;
    return at;
}

int storedWarnings(Day& day) {
    return save::read(day.prefs(), save::kWarning);
}

TEST(GameVisits, AnAnswerFromOneSecondToTwoCostsThePhoneOnce) {
    struct Case {
        double step;
        int frames;
        bool phoneTaken;
    };
    const Case cases[] = {
        {0.1, 9, false},           // 0.9 s
        {Day::kStep, 63, false},   // just under a second
        {Day::kStep, 64, true},    // 1.0 s exactly
        {Day::kStep, 128, true},   // 2.0 s exactly
        {Day::kStep, 129, false},  // first seen past the window: still an answer, no penalty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames * c.step);
        Day day(1, 3, game_testing::Systems::Still, c.step);
        begin(day);
        knockNow(day);
        answerAfter(day, c.frames);
        EXPECT_NE(day.gm().state(), State::Gameover);
        EXPECT_TRUE(day.doorOpen());
        EXPECT_FALSE(day.shown("Canvas/Notices/Knock"));
        EXPECT_EQ(state::day(day.engine()).warning, c.phoneTaken);
        EXPECT_EQ(day.shown("Canvas/Buttons/Phone"), !c.phoneTaken);
        EXPECT_EQ(storedWarnings(day), c.phoneTaken ? 1 : 0);
        const auto& id = state::gpgsIds(day.engine()).achievement_my_phone_was_stolen;
        EXPECT_EQ(day.services().reportCount(id), c.phoneTaken ? 1 : 0);
        if (c.phoneTaken) {
            EXPECT_DOUBLE_EQ(day.services().progress(id), 0.0);
        }
    }
}

TEST(GameVisits, TheTakenPhoneStaysGoneAndASecondLateAnswerCostsNothing) {
    Day day(1, 5);
    begin(day);
    knockNow(day);
    answerAfter(day, 80);
    ASSERT_EQ(storedWarnings(day), 1);

    // The meal prompt brings the action buttons back, all but the phone.
    ASSERT_TRUE(day.until(
        [&] { return state::day(day.engine()).next && !state::day(day.engine()).mealTime; }, 60));
    ASSERT_TRUE(day.until([&] { return !day.doorOpen(); }, 10));
    state::day(day.engine()).mealTime = true;
    day.frame();
    ASSERT_TRUE(day.shown("Canvas/MealPrompt/Yes"));
    day.press("Canvas/MealPrompt/No");
    EXPECT_TRUE(day.shown("Canvas/Buttons/Answer"));
    EXPECT_FALSE(day.shown("Canvas/Buttons/Phone"));

    knockNow(day);
    answerAfter(day, 100);
    EXPECT_EQ(storedWarnings(day), 1);
    EXPECT_EQ(
        day.services().reportCount(state::gpgsIds(day.engine()).achievement_my_phone_was_stolen),
        1);
}

TEST(GameVisits, TheDogNeverTakesThePhone) {
    Day day(1, 5);
    begin(day);
    knockNow(day);
    day.gm().character = game::visitor::Dog;
    answerAfter(day, 90);
    EXPECT_FALSE(state::day(day.engine()).warning);
    EXPECT_TRUE(day.shown("Canvas/Buttons/Phone"));
    EXPECT_EQ(storedWarnings(day), 0);
}

TEST(GameVisits, AnUnansweredKnockLosesTheDayOnTheFirstFramePastTwoSeconds) {
    struct Case {
        const char* doing;
        int visitor;
    };
    const Case cases[] = {{"Studying", game::visitor::Mother},
                          {"Studying", game::visitor::Dog},
                          {"Drawing", game::visitor::Dog},
                          {"Drawing", game::visitor::Mother}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.doing) + " with visitor " + std::to_string(c.visitor));
        Day day(1, 7);
        begin(day);
        knockNow(day);
        day.gm().character = c.visitor;
        day.press(std::string("Canvas/Buttons/") + c.doing);
        day.frames(127);  // 2.0 s after the knock: still waiting
        EXPECT_NE(day.gm().state(), State::Gameover);
        EXPECT_FALSE(day.doorOpen());
        day.frame();
        EXPECT_EQ(day.gm().state(), State::Gameover);
        EXPECT_TRUE(day.doorOpen());
        EXPECT_FALSE(day.shown("Canvas/Notices/Knock"));
        EXPECT_TRUE(day.shown("Canvas/GameOver"));
        if (c.visitor == game::visitor::Dog) {
            EXPECT_FALSE(day.shown("Room/StrangeDog"));
        }
    }
}

TEST(GameVisits, AnAnswerTakenBackByAnActivityPressIsNoAnswer) {
    Day day(1, 7);
    begin(day);
    knockNow(day);
    day.click("Canvas/Buttons/Answer");
    day.click("Canvas/Buttons/Studying");
    day.frame();
    EXPECT_FALSE(day.gm().Answering);
    EXPECT_FALSE(day.doorOpen());
    EXPECT_TRUE(day.gm().AnsweringWait);
}

TEST(GameVisits, PlayingWhenTheDoorOpensOrWhileTheyAreInLosesTheDay) {
    struct Case {
        const char* doing;
        bool caught;
    };
    const Case cases[] = {{"Studying", false},
                          {"Drawing", true},
                          {"Computer", true},
                          {"Phone", true},
                          {"Sleeping", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doing);
        Day day(1, 9);
        begin(day);
        knockNow(day);
        // Answered and switched in one go: the door opens on this very frame.
        day.click("Canvas/Buttons/Answer");
        day.frame();
        ASSERT_TRUE(day.doorOpen());
        day.press(std::string("Canvas/Buttons/") + c.doing);
        EXPECT_EQ(day.gm().state() == State::Gameover, c.caught);
    }
}

TEST(GameVisits, TheDogNeverCatchesHimAndIsCountedWhenTheDoorCloses) {
    Day day(1, 11);
    begin(day);
    knockNow(day);
    day.gm().character = game::visitor::Dog;
    day.press("Canvas/Buttons/Answer");
    day.press("Canvas/Buttons/Computer");
    EXPECT_EQ(day.gm().state(), State::Playing);
    ASSERT_TRUE(day.until([&] { return !day.doorOpen(); }, 10));
    EXPECT_EQ(day.gm().state(), State::Playing);
    EXPECT_EQ(save::read(day.prefs(), save::kDogVisit), 1);

    // He barks half a second after the door opened.
    double opened = lastEvent(day, platform::RecordingAudio::Kind::OneShot, "door_open");
    double barked = lastEvent(day, platform::RecordingAudio::Kind::Play, "bark");
    ASSERT_GE(opened, 0);
    EXPECT_NEAR(barked - opened, 0.5, 1.0 / 64);
}

TEST(GameVisits, ASuddenOpeningGivesSixTenthsOfASecond) {
    Day day(1, 13);
    begin(day);
    suddenOpeningNow(day);
    EXPECT_TRUE(day.shown("Canvas/Notices/Click"));
    day.press("Canvas/Buttons/Drawing");
    day.frames(37);  // 0.59 s after the click
    EXPECT_FALSE(day.doorOpen());
    // The first frame at or past 0.6 s: the switch comes first, then the door opens.
    day.press("Canvas/Buttons/Studying");
    EXPECT_TRUE(day.doorOpen());
    EXPECT_FALSE(day.shown("Canvas/Notices/Click"));
    day.frame();
    EXPECT_EQ(day.gm().state(), State::Studying);
}

TEST(GameVisits, ABoyStillPlayingWhenTheDoorHasOpenedIsCaught) {
    Day day(1, 13);
    begin(day);
    suddenOpeningNow(day);
    day.press("Canvas/Buttons/Drawing");
    ASSERT_TRUE(day.until([&] { return day.doorOpen(); }, 1.0));
    EXPECT_EQ(day.gm().state(), State::Playing);
    day.frame();
    EXPECT_EQ(day.gm().state(), State::Gameover);
}

TEST(GameVisits, ASleeperWhoStartsWakingAtTheClickIsCaught) {
    Day day(1, 13);
    begin(day);
    suddenOpeningNow(day);
    day.press("Canvas/Buttons/Sleeping");
    day.press("Canvas/Buttons/Studying");
    ASSERT_TRUE(day.until([&] { return day.doorOpen(); }, 1.0));
    day.frame();
    EXPECT_EQ(day.gm().state(), State::Gameover);
    EXPECT_EQ(day.gm().playingState(), game::PlayingState::Sleeping);
}

TEST(GameVisits, StageTwoOpensWithTheMothersVisitAfterTheFirstClosing) {
    Day day(2, 17);
    begin(day);
    ASSERT_TRUE(state::session(day.engine()).stage2start);
    firstVisitUntilTheDoorCloses(day);
    EXPECT_EQ(day.gm().character, game::visitor::Mother);
    EXPECT_TRUE(day.shown("Room/MomEvent"));
    EXPECT_TRUE(day.shown("Game/GameManager/MomEventSound"));
    EXPECT_TRUE(day.gm().visiting);
    EXPECT_FALSE(state::day(day.engine()).next);
    // She stays eventTime seconds, then the next visit counts from her leaving.
    float begun = day.now();
    ASSERT_TRUE(day.until([&] { return !day.gm().visiting; }, 10));
    EXPECT_NEAR(day.now() - begun, 3.0f, 1.0f / 64);
    EXPECT_FALSE(day.shown("Room/MomEvent"));
    EXPECT_FALSE(state::session(day.engine()).stage2start);
    EXPECT_TRUE(state::day(day.engine()).next);
    EXPECT_FLOAT_EQ(state::day(day.engine()).lastFamilySpawn, day.now());
}

TEST(GameVisits, PlayingDuringAVisitEventLosesTheDayButNotWithTheDog) {
    for (int visitor : {game::visitor::Mother, game::visitor::Dog}) {
        SCOPED_TRACE(visitor);
        Day day(2, 17);
        begin(day);
        day.visitNow();
        day.frame();
        day.gm().character = visitor;
        if (day.gm().AnsweringWait) day.press("Canvas/Buttons/Answer");
        ASSERT_TRUE(day.until([&] { return day.gm().visiting; }, 10));
        day.press("Canvas/Buttons/Drawing");
        EXPECT_EQ(day.gm().state() == State::Gameover, visitor != game::visitor::Dog);
    }
}

TEST(GameVisits, StageThreeSendsOnlyTheSisterUntilHerVisitIsOver) {
    Day day(3, 19);
    begin(day);
    firstVisitUntilTheDoorCloses(day);
    EXPECT_EQ(day.gm().character, game::visitor::Sister);
    EXPECT_TRUE(day.shown("Room/SisterEvent"));
    EXPECT_TRUE(day.shown("Game/GameManager/SisterEventSound"));
    ASSERT_TRUE(day.until([&] { return !day.gm().visiting; }, 10));
    EXPECT_FALSE(state::session(day.engine()).stage3start);
}

TEST(GameVisits, StageFourSendsTheFatherFirstAndHeDancesAfterClosing) {
    Day day(4, 23);
    begin(day);
    day.visitNow();
    day.frame();
    EXPECT_EQ(day.gm().character, game::visitor::Father);
    EXPECT_FALSE(day.shown("Room/FatherDoor"));
    if (day.gm().AnsweringWait) day.press("Canvas/Buttons/Answer");
    ASSERT_TRUE(day.until([&] { return day.doorOpen(); }, 1.0));
    EXPECT_TRUE(day.shown("Room/FatherDoor"));
    ASSERT_TRUE(day.until([&] { return !day.doorOpen(); }, 10));
    EXPECT_FALSE(day.shown("Room/FatherDoor"));
    EXPECT_TRUE(day.shown("Room/FatherDance"));
    EXPECT_TRUE(day.gm().visiting);
    EXPECT_FALSE(state::day(day.engine()).next);
    EXPECT_FALSE(state::session(day.engine()).stage4start);
    // Playing while he dances in the room loses the day.
    day.press("Canvas/Buttons/Phone");
    EXPECT_EQ(day.gm().state(), State::Gameover);
}

TEST(GameVisits, AStageThreeScriptLeftOverByALostDayOpensTheNextDayWhateverItsStage) {
    Day day(3, 29);
    begin(day);
    day.visitNow();
    day.frame();
    day.gm().setGameover();
    day.frame();
    ASSERT_TRUE(state::session(day.engine()).stage3start);

    state::session(day.engine()).stageDifficulty = 1;
    day.press("Canvas/GameOver/Retry");
    begin(day);
    ASSERT_EQ(day.gm().state(), State::Studying);
    EXPECT_EQ(state::tuning(day.engine()).EventProb,
              1);  // a stage-1 day: no visit events of its own
    firstVisitUntilTheDoorCloses(day);
    EXPECT_EQ(day.gm().character, game::visitor::Sister);
    EXPECT_TRUE(day.shown("Room/SisterEvent"));
}

TEST(GameVisits, AFruitFillsByOneTakesTwoOffTheStressAndShowsForTwoSeconds) {
    Day day(1, 31);
    begin(day);
    for (int knock = 0; knock < 200 && !state::day(day.engine()).fruitTime; ++knock) {
        knockNow(day);
        state::day(day.engine()).hungryNum = 5.0f;
        state::day(day.engine()).StressNum = 5.0f;
        day.press("Canvas/Buttons/Answer");
    }
    ASSERT_TRUE(state::day(day.engine()).fruitTime) << "no fruit in 200 answered knocks";
    EXPECT_FLOAT_EQ(state::day(day.engine()).hungryNum, 6.0f);
    EXPECT_FLOAT_EQ(state::day(day.engine()).StressNum, 3.0f);
    EXPECT_EQ(save::read(day.prefs(), save::kEatFruit), 1);
    EXPECT_EQ(day.services().reportCount(state::gpgsIds(day.engine()).achievement_fruits), 1);
    EXPECT_TRUE(day.shown("Canvas/Notices/Fruit"));
    day.frames(127);
    EXPECT_TRUE(day.shown("Canvas/Notices/Fruit"));
    day.frame();
    EXPECT_FALSE(day.shown("Canvas/Notices/Fruit"));
}

}  // namespace
