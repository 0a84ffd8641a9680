// The game manager: the first frame of a day, the activity setters and the wake-up delay, the
// boy's looks and sounds, and the state rules at the end of a day.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/scene_loader.h"
#include "state/game_state.h"
#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::PlayingState;
using game::State;
using game_testing::Day;

// Plays whole days through the fixture and checks the game manager from outside: buttons are
// pressed or setters called, frames run, and then the boy's animator flags, the sound objects, the
// recorded audio events and the shared state are read. Leaving sleep is the delicate path, as a
// press then takes effect a second later and the day may be lost in between. With the gauges
// still, the anger a test writes stays as written. A state set by hand shows in looks and sounds
// only after a frame.
const char* const kLooks[] = {"Studying", "Computer", "AngryComputer",
                              "Phone",    "Sleeping", "Drawing"};
// Runs in step with kLooks: the flag at index i is read from the boy's object at index i. The
// names differ for some, such as Computer with PlayingComputer.
const char* const kLookFlags[] = {"Studying",     "PlayingComputer", "AngryComputer",
                                  "PlayingPhone", "Sleeping",        "Drawing"};
// Keeps the same order as the looks, so that one position means the same activity in both halves
// of the string.
const char* const kSounds[] = {"StudyingSound", "ComputerSound", "AngryComputerSound",
                               "PhoneSound",    "SleepingSound", "DrawingSound"};

// Which of the six looks show their flag and which loop plays, as one string ("S.....").
std::string looks(Day& day) {
    // Six flags, a space and six loops make 13 characters, so the loops begin at index 7, where
    // the activity test cuts the string. Studying gives "X..... X.....".
    std::string out;
    for (int i = 0; i < 6; ++i)
        out += day.flag(std::string("Room/Boy/") + kLooks[i], kLookFlags[i]) ? 'X' : '.';
    out += ' ';
    for (auto* s : kSounds)
        out += day.shown(std::string("Game/GameManager/") + s) ? 'X' : '.';
    return out;
}

// Counts over the whole session's recording, so a test compares the number before and after rather
// than looking for a single event.
int oneShots(Day& day, const char* clip) {
    core::Clip c = day.engine().clip(clip);
    auto& ev = day.session().recording().events();
    return static_cast<int>(std::count_if(ev.begin(), ev.end(), [&](auto& e) {
        return e.kind == platform::RecordingAudio::Kind::OneShot && e.clip == c.id;
    }));
}

// Adds up starts and stops of all sounds; an unchanged total means that no loop was interrupted or
// begun again.
int startsAndStops(Day& day) {
    auto& ev = day.session().recording().events();
    return static_cast<int>(std::count_if(ev.begin(), ev.end(), [](auto& e) {
        using Kind = platform::RecordingAudio::Kind;
        return e.kind == Kind::Play || e.kind == Kind::Stop;
    }));
}

TEST(GameScenes, InGameAndStageSelectLoadWithoutFaults) {
    app::Session session(Day::options(1));
    for (const char* scene : {"InGame", "StageSelect"}) {
        // A scene that fails to load is reported with its message, and the loop still goes on to
        // the other one.
        try {
            session.engine().loadSceneNow(scene);
        } catch (const core::SceneError& e) {
            ADD_FAILURE() << scene << ":\n" << e.what();
        }
    }
}

TEST(GameManagerDay, FirstFrameStudiesWithTheDoorShutAndOnlyTheStudySound) {
    Day day(1);
    day.frame();
    EXPECT_EQ(day.gm().state(), State::Studying);
    EXPECT_EQ(day.gm().playingState(), PlayingState::Studying);
    EXPECT_EQ(looks(day), "X..... X.....");
    EXPECT_FALSE(day.doorOpen());
    EXPECT_FALSE(day.shown("Canvas/GameOver"));
    EXPECT_TRUE(state::day(day.engine()).next);
    // The day's parameters came from the stage-1 row before the first frame.
    EXPECT_FLOAT_EQ(state::tuning(day.engine()).familySpawnMin, 8.0f);
    // The wait for the family and the door time are drawn from ranges, so only the bounds are
    // checked.
    EXPECT_GE(day.gm().familySpawn, 8.0f);
    EXPECT_LE(day.gm().familySpawn, 15.0f);
    EXPECT_GE(day.gm().doorTime, 2.0f);
    EXPECT_LE(day.gm().doorTime, 3.0f);
}

// Every activity after every other: exactly the new look and its loop, nothing of the old one
// left behind, and a loop that stays on is never switched off and on again.
TEST(GameManagerDay, EveryChangeOfActivityShowsOnlyTheNewLookAndLoop) {
    struct Activity {
        const char* button;
        float anger;
        const char* expected;
    };
    // Anger 7 is the edge of rage: 6.99 keeps the normal look and loop. At 7 the computer flag
    // stays on beside the rage flag, but the computer loop gives way to the angry one.
    const Activity activities[] = {
        {"Computer", 6.99f, ".X.... .X...."},
        {"Computer", 7.0f, ".XX... ..X..."},  // the rage look comes on top of the game
        {"Phone", 0.0f, "...X.. ...X.."},
        {"Drawing", 0.0f, ".....X .....X"},
        {"Sleeping", 0.0f, "....X. ....X."},
        {"Studying", 0.0f, "X..... X....."},
    };
    auto become = [](Day& day, const Activity& a) {
        // Asleep, a press goes through the one-second wake-up.
        bool asleep = state::session(day.engine()).sleep;
        day.press(std::string("Canvas/Buttons/") + a.button);
        if (asleep) day.seconds(1.0);
        // Set after the press and any wake-up, so that the last frame shows the new activity at
        // exactly this anger.
        state::day(day.engine()).angryNum = a.anger;
        day.frame();
    };
    // All 36 ordered pairs are tried, each on a new day, including an activity followed by itself.
    for (const auto& from : activities)
        for (const auto& to : activities) {
            SCOPED_TRACE(std::string(from.button) + " at anger " + std::to_string(from.anger) +
                         ", then " + to.button + " at anger " + std::to_string(to.anger));
            Day day(1);
            day.frame();
            day.noVisits();
            become(day, from);
            ASSERT_EQ(looks(day), from.expected);
            // Taken once the first activity has settled, so only the second change can add to it.
            int before = startsAndStops(day);
            become(day, to);
            EXPECT_EQ(looks(day), to.expected);
            // The same loop on both sides plays on without a stop or a restart.
            if (std::string(from.expected).substr(7) == std::string(to.expected).substr(7)) {
                // The six loops all differ, so this applies just to the pairs that repeat the same
                // row.
                EXPECT_EQ(startsAndStops(day), before);
            }
        }
}

TEST(GameManagerDay, WakingUpTakesOneSecondAndOnlyThePhoneCutsIn) {
    Day day(1);
    day.frame();
    day.noVisits();
    day.press("Canvas/Buttons/Sleeping");
    ASSERT_TRUE(state::session(day.engine()).sleep);
    // Hidden by hand so that finding it shown later proves that the computer game turned it on.
    day.at("Canvas/HUD/Gauges/Anger").setActive(false);

    day.press("Canvas/Buttons/Computer");
    // The press is only noted: btncnt counts it and laterespond marks the wait, while the boy
    // sleeps on.
    EXPECT_EQ(state::day(day.engine()).btncnt, 1);
    EXPECT_TRUE(state::session(day.engine()).laterespond);
    // During the second nothing but the phone changes anything.
    day.seconds(0.25);
    // Pressing Computer again is included, as a repeated press must not shorten the wait.
    for (const char* b : {"Studying", "Drawing", "Computer"}) {
        day.press(std::string("Canvas/Buttons/") + b);
        EXPECT_EQ(day.gm().playingState(), PlayingState::Sleeping) << b;
    }
    day.press("Canvas/Buttons/Phone");
    EXPECT_EQ(day.gm().playingState(), PlayingState::PlayingPhone);
    // The phone changes the activity at once but does not end the wake-up, so sleep remains set
    // until the second is up.
    EXPECT_TRUE(state::session(day.engine()).sleep);

    // The computer game, pressed first, takes over when the second is up.
    day.at("Canvas/HUD/Gauges/Anger").setActive(false);
    ASSERT_TRUE(day.until([&] { return !state::session(day.engine()).laterespond; }, 2.0));
    EXPECT_EQ(day.gm().state(), State::Playing);
    EXPECT_EQ(day.gm().playingState(), PlayingState::PlayingComputer);
    EXPECT_FALSE(state::session(day.engine()).sleep);
    EXPECT_EQ(state::day(day.engine()).btncnt, 0);
    EXPECT_TRUE(day.shown("Canvas/HUD/Gauges/Anger"));
}

TEST(GameManagerDay, TheWakeUpLandsExactlyOneSecondAfterThePress) {
    Day day(1);
    day.frame();
    day.noVisits();
    day.press("Canvas/Buttons/Sleeping");
    day.press("Canvas/Buttons/Drawing");
    // The frame inside press starts the second. At 1/64 s a frame, 63 more leave it one short, and
    // the 64th completes it.
    day.frames(63);
    EXPECT_EQ(day.gm().playingState(), PlayingState::Sleeping);
    day.frame();
    EXPECT_EQ(day.gm().playingState(), PlayingState::Drawing);
}

TEST(GameManagerDay, DuringAFoodComaOnlyThePhoneWorks) {
    Day day(1);
    day.frame();
    day.noVisits();
    day.press("Canvas/Buttons/Sleeping");
    // Set directly instead of eating into a coma, since the gauges do not run here.
    state::day(day.engine()).fullSleep = true;
    for (const char* b : {"Studying", "Drawing", "Computer"}) {
        day.press(std::string("Canvas/Buttons/") + b);
        EXPECT_EQ(day.gm().playingState(), PlayingState::Sleeping) << b;
        // Unlike a press in ordinary sleep, which sets btncnt to 1, these are not noted at all and
        // cannot take effect later.
        EXPECT_EQ(state::day(day.engine()).btncnt, 0) << b;
    }
    day.press("Canvas/Buttons/Phone");
    EXPECT_EQ(day.gm().playingState(), PlayingState::PlayingPhone);
    state::day(day.engine()).fullSleep = false;
}

TEST(GameManagerDay, ADayLostWhileWakingUpStaysLost) {
    Day day(1);
    day.frame();
    day.noVisits();
    day.press("Canvas/Buttons/Sleeping");
    day.press("Canvas/Buttons/Studying");
    day.gm().setGameover();
    // Goes past the end of the second. The delayed step still clears sleep and btncnt, but must
    // not bring in the studying that was pressed before the loss.
    day.seconds(1.1);
    EXPECT_EQ(day.gm().state(), State::Gameover);
    EXPECT_EQ(day.gm().playingState(), PlayingState::Sleeping);
    EXPECT_FALSE(state::session(day.engine()).sleep);
    EXPECT_EQ(state::day(day.engine()).btncnt, 0);
    // Nothing moves a lost day any more.
    day.gm().setStudying();
    day.gm().setSleeping();
    day.gm().setClear();
    EXPECT_EQ(day.gm().state(), State::Gameover);
    EXPECT_EQ(day.gm().playingState(), PlayingState::Sleeping);
}

TEST(GameManagerDay, AClearedDayCanStillBeLost) {
    Day day(1);
    day.frame();
    day.gm().setClear();
    EXPECT_EQ(day.gm().state(), State::Clear);
    // The order is one-way: a loss replaces a clear, but a clear does not replace a loss.
    day.gm().setGameover();
    EXPECT_EQ(day.gm().state(), State::Gameover);
}

TEST(GameManagerDay, TheLastStageOffersRetryInsteadOfANextStage) {
    // Stage 6 still leads on to another stage, while on 7 the same label must read Retry.
    for (int stage : {6, 7}) {
        Day day(stage);
        day.frame();
        EXPECT_EQ(day.text("Canvas/ClearPanel/NextStage"), stage == 7 ? "Retry" : "다음 스테이지")
            << stage;
    }
}

TEST(GameManagerDay, AJoinedMealChimesOnceOnTheNextFrame) {
    Day day(1);
    day.frame();
    day.noVisits();
    // Raising the flag makes no sound by itself; the manager plays the chime when its next frame
    // finds it. The ten further frames show that it does not ring again.
    state::day(day.engine()).yes = true;
    EXPECT_EQ(oneShots(day, "yes"), 0);
    day.frame();
    EXPECT_EQ(oneShots(day, "yes"), 1);
    day.frames(10);
    EXPECT_EQ(oneShots(day, "yes"), 1);
}

TEST(GameManagerDay, TheEffectsVolumeComesFromTheStore) {
    Day day(1);
    day.prefs().setFloat("soundEffectVol", 0.25f);
    // The day's constructor has already loaded the scene, so it is loaded again for the stored
    // volume to be picked up.
    day.engine().loadSceneNow("InGame");
    day.frame();
    EXPECT_FLOAT_EQ(day.at("Game/GameManager").audio()->volume, 0.25f);
}

}  // namespace
