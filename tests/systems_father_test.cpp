// The father's dance: its tune, the pushes that end it, and what it hands back to the visits.
#include <gtest/gtest.h>

#include <memory>

#include "game/stage_table_reader.h"
#include "state/game_state.h"
#include "tests/systems_fixture.h"

namespace {

using game::GameManager;
using systems::FatherEvent;
using testing_support::SystemsDay;

struct DanceDay : SystemsDay {
    DanceDay() {
        music = &sound("BackgroundMusic", true);
        club = &sound("ClubTune");
        goosoo = &sound("GoosooTune");
        father = &worldObject("FatherEvent");
        father->addAudio();
        dance = &father->add<FatherEvent>();
        dance->father.reset(father);
        dance->audioSource.reset(father);
        dance->fatherPushing = engine().clip("push");
        dance->fatherEventAudioClub.reset(club);
        dance->fatherEventAudioGoosoo.reset(goosoo);
        dance->backgroundMusic.reset(music);
    }
    // What the door closing after the father's visit does.
    void fatherComesIn() {
        father->setActive(true);
        state::day(engine()).next = false;
        gm->visiting = true;
    }
    core::Object* music = nullptr;
    core::Object* club = nullptr;
    core::Object* goosoo = nullptr;
    core::Object* father = nullptr;
    FatherEvent* dance = nullptr;
};

TEST(SystemsFather, TheRarerTuneComesUpAboutOnceInTenDances) {
    DanceDay d;
    d.begin();
    constexpr int kDances = 2000;
    int clubs = 0;
    for (int i = 0; i < kDances; ++i) {
        d.father->setActive(true);
        EXPECT_FALSE(d.music->shown());
        ASSERT_NE(d.club->shown(), d.goosoo->shown()) << "exactly one tune per dance";
        clubs += d.club->shown() ? 1 : 0;
        d.father->setActive(false);
        d.club->setActive(false);
        d.goosoo->setActive(false);
    }
    // One in ten, well inside four standard deviations (about 13 dances) of 200.
    EXPECT_GT(clubs, 150);
    EXPECT_LT(clubs, 250);
}

TEST(SystemsFather, TheTenthPushEndsTheDanceAndTheNextKnockCountsFromThen) {
    DanceDay d;
    d.begin();
    state::tuning(d.engine()).pushingNum = 10;
    d.fatherComesIn();
    d.step();
    for (int push = 1; push <= 9; ++push) {
        d.touch(*d.father);
        ASSERT_TRUE(d.father->shown()) << "push " << push;
        EXPECT_EQ(d.dance->cnt, push);
    }
    EXPECT_FALSE(state::day(d.engine()).next);
    d.runFor(0.5f);
    d.touch(*d.father);
    EXPECT_FALSE(d.father->shown());
    EXPECT_EQ(d.dance->cnt, 0);
    EXPECT_FLOAT_EQ(state::day(d.engine()).lastFamilySpawn, d.now());
    EXPECT_TRUE(state::day(d.engine()).next);
    EXPECT_FALSE(d.gm->visiting);
    EXPECT_FALSE(d.club->shown());
    EXPECT_FALSE(d.goosoo->shown());
    EXPECT_TRUE(d.music->shown());
    EXPECT_EQ(d.oneShots(d.dance->fatherPushing), 10) << "one push sound per touch";
}

TEST(SystemsFather, EveryVisitStartsTheCountAfresh) {
    DanceDay d;
    d.begin();
    state::tuning(d.engine()).pushingNum = 10;
    d.fatherComesIn();
    d.step();
    for (int i = 0; i < 4; ++i)
        d.touch(*d.father);
    d.father->setActive(false);  // the day's end hides him mid-dance
    d.fatherComesIn();
    EXPECT_EQ(d.dance->cnt, 0);
}

TEST(SystemsFather, AfterFourEndlessDifficultyIncreasesHeNeedsTwentyTwoPushes) {
    DanceDay d;
    d.object("Stage").add<game::Stage>();
    game::useStageTable(d.engine(), std::make_shared<const game::StageTable>(game::readStageTable(
                                        STUDYROOM_SOURCE_DATA_DIR "/stages.json")));
    state::session(d.engine()).stageDifficulty = 10;
    d.begin();  // the game manager has the stage write the endless mode's row
    ASSERT_EQ(state::tuning(d.engine()).pushingNum, 10);
    for (int i = 0; i < 4; ++i)
        state::difficultyRamp(state::tuning(d.engine()));
    ASSERT_EQ(state::tuning(d.engine()).pushingNum, 22);
    d.fatherComesIn();
    d.step();
    for (int push = 1; push <= 21; ++push)
        d.touch(*d.father);
    EXPECT_TRUE(d.father->shown());
    d.touch(*d.father);
    EXPECT_FALSE(d.father->shown());
    EXPECT_TRUE(state::day(d.engine()).next);
}

}  // namespace
