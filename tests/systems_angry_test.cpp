// The anger and laughing gauges: filling during their activity, the per-frame drain outside it,
// hiding themselves, and the angry look they give the boy.
#include <gtest/gtest.h>

#include "state/game_state.h"
#include "tests/systems_fixture.h"

namespace {

using game::PlayingState;
using game::State;
using systems::Angry;
using systems::Laughing;
using testing_support::SystemsDay;

// Both gauges in one day, each on a system object that stays shown with its bar as a child (or,
// with onBar, on the bar itself); the test picks which one it watches.
struct GaugeDay : SystemsDay {
    explicit GaugeDay(bool onBar = false) {
        auto& angerBar = onBar ? gauge("Anger") : gauge("Anger", &object("AngrySystem"));
        angry = &(onBar ? angerBar : *angerBar.parent()).add<Angry>();
        angry->angry.reset(&angerBar);
        auto& laughBar = onBar ? gauge("Laughter") : gauge("Laughter", &object("LaughingSystem"));
        laughing = &(onBar ? laughBar : *laughBar.parent()).add<Laughing>();
        laughing->laughing.reset(&laughBar);
    }
    Angry* angry = nullptr;
    Laughing* laughing = nullptr;
};

enum class Which { Anger, Laughter };

struct Gauge {
    Which which;
    PlayingState activity;
};

float& level(GaugeDay& d, Which w) {
    return w == Which::Anger ? state::day(d.engine()).angryNum : d.laughing->laughingNum;
}
float& lastStep(GaugeDay& d, Which w) {
    return w == Which::Anger ? state::day(d.engine()).lastangryTime
                             : state::day(d.engine()).lastlaughingTime;
}
core::Object& bar(GaugeDay& d, Which w) {
    return w == Which::Anger ? *d.angry->angry.object() : *d.laughing->laughing.object();
}
// What the computer and phone buttons do: the activity, and its bar shown.
void startActivity(GaugeDay& d, Which w, PlayingState s) {
    if (s == PlayingState::PlayingComputer)
        d.gm->setPlayingComputer();
    else
        d.gm->setPlayingPhone();
    bar(d, w).setActive(true);
}
// Frames until the gauge's next step (its last-step time moves).
bool nextStep(GaugeDay& d, Which w) {
    float last = lastStep(d, w);
    for (int i = 0; i < 60; ++i) {
        d.step();
        if (lastStep(d, w) != last) return true;
    }
    return false;
}

class SystemsGauges : public ::testing::TestWithParam<Gauge> {};

TEST_P(SystemsGauges, SixtySevenStepsOfItsActivityFromZeroLoseTheDay) {
    const Gauge g = GetParam();
    GaugeDay d;
    level(d, g.which) = 4.0f;
    d.begin();
    // The first frame starts from 0, and that same frame's update drains once: the day starts
    // with studying.
    EXPECT_NEAR(level(d, g.which), -0.03f, 1e-6f);
    EXPECT_FLOAT_EQ(bar(d, g.which).slider()->max, 10.0f);
    startActivity(d, g.which, g.activity);
    level(d, g.which) = 0.0f;
    for (int steps = 1; steps <= 66; ++steps) {
        ASSERT_TRUE(nextStep(d, g.which)) << "step " << steps;
        ASSERT_NE(d.gm->state(), State::Gameover) << "lost early, at step " << steps;
    }
    ASSERT_TRUE(nextStep(d, g.which));
    EXPECT_EQ(d.gm->state(), State::Gameover) << "the 67th step fills the bar";
    EXPECT_NEAR(level(d, g.which), 10.05f, 1e-3f);
    // No rise after the loss.
    float at = level(d, g.which);
    d.runFor(1.0f);
    EXPECT_EQ(level(d, g.which), at);
}

TEST_P(SystemsGauges, OutsideItsActivityAFrameDrainsThreeHundredthsButNeverBelowZeroMinusThat) {
    const Gauge g = GetParam();
    GaugeDay d;
    d.begin();
    ASSERT_EQ(d.gm->playingState(), PlayingState::Studying);
    ASSERT_TRUE(nextStep(d, g.which));
    level(d, g.which) = 0.02f;
    d.step();  // no step is due one frame after one
    EXPECT_NEAR(level(d, g.which), -0.01f, 1e-6f);
    d.step(3);
    EXPECT_NEAR(level(d, g.which), -0.01f, 1e-6f) << "a negative level stops draining";
    ASSERT_TRUE(nextStep(d, g.which));
    // The step fills whatever the activity; 0.15 against six frames of drain at 60 frames a
    // second.
    EXPECT_NEAR(level(d, g.which), 0.14f, 1e-5f);
}

TEST_P(SystemsGauges, TheBarHidesAtItsNextUpdateAfterTheActivityChangesAndKeepsItsLevel) {
    const Gauge g = GetParam();
    GaugeDay d;
    d.begin();
    startActivity(d, g.which, g.activity);
    d.runFor(2.0f);
    ASSERT_TRUE(bar(d, g.which).shown());
    float before = level(d, g.which);
    ASSERT_GT(before, 2.0f);
    d.gm->setStudying();
    EXPECT_TRUE(bar(d, g.which).shown()) << "nothing hides it before its own update";
    d.step();
    EXPECT_FALSE(bar(d, g.which).shown());
    // One drain, and perhaps one step, on that frame.
    EXPECT_NEAR(level(d, g.which), before, 0.16f);
}

TEST_P(SystemsGauges, OnItsOwnBarAGaugeFreezesOnceItHasHiddenItself) {
    const Gauge g = GetParam();
    GaugeDay d(/*onBar=*/true);
    d.begin();
    startActivity(d, g.which, g.activity);
    d.runFor(1.0f);
    d.gm->setStudying();
    d.step();
    ASSERT_FALSE(bar(d, g.which).shown());
    float hiddenLevel = level(d, g.which);
    d.runFor(2.0f);
    EXPECT_EQ(level(d, g.which), hiddenLevel);
    // The button shows the bar again and the gauge carries on from there.
    startActivity(d, g.which, g.activity);
    ASSERT_TRUE(nextStep(d, g.which));
    EXPECT_NEAR(level(d, g.which), hiddenLevel + 0.15f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(BothGauges, SystemsGauges,
                         ::testing::Values(Gauge{Which::Anger, PlayingState::PlayingComputer},
                                           Gauge{Which::Laughter, PlayingState::PlayingPhone}),
                         [](const auto& info) {
                             return info.param.which == Which::Anger ? "Anger" : "Laughter";
                         });

TEST(SystemsGauges, ABarOnAnObjectThatStaysShownDrainsWhileItsGaugeIsHidden) {
    GaugeDay d;
    d.begin();
    state::day(d.engine()).angryNum = 5.0f;
    d.runFor(1.0f);
    EXPECT_FALSE(d.angry->angry.object()->shown());
    // Sixty drains of 0.03 against ten steps of 0.15 in a second at 60 frames a second.
    EXPECT_NEAR(state::day(d.engine()).angryNum, 5.0f - 1.8f + 1.5f, 0.2f);
    EXPECT_LT(state::day(d.engine()).angryNum, 5.0f);
}

TEST(SystemsGauges, TheBoyLooksAngryFromAnAngerOfSevenOn) {
    // The game manager comes first in scene order, so each frame it reads the level the
    // anger gauge left on the frame before.
    SystemsDay d;
    auto& angryLook = d.object("AngryLook");
    angryLook.addAnimator().declare("AngryComputer");
    d.gm->angryComputer.reset(&angryLook);
    auto& calmSound = d.sound("ComputerAudio");
    auto& angrySound = d.sound("AngryComputerAudio");
    d.gm->ComputerAudio.reset(&calmSound);
    d.gm->AngryComputerAudio.reset(&angrySound);
    auto& angerSystem = d.object("AngrySystem");
    angerSystem.add<Angry>().angry.reset(&d.gauge("Anger", &angerSystem));
    d.begin();
    d.gm->setPlayingComputer();
    d.step();
    bool sawCalm = false, sawAngry = false;
    for (int frame = 0; frame < 1000 && d.gm->state() != State::Gameover; ++frame) {
        float levelSeen = state::day(d.engine()).angryNum;
        d.step();
        if (d.gm->state() == State::Gameover) break;
        bool angryNow = angryLook.animator()->getBool("AngryComputer");
        EXPECT_EQ(angryNow, levelSeen >= 7.0f) << "at anger " << levelSeen;
        EXPECT_EQ(angrySound.shown(), angryNow);
        EXPECT_EQ(calmSound.shown(), !angryNow);
        (angryNow ? sawAngry : sawCalm) = true;
    }
    EXPECT_EQ(d.gm->state(), State::Gameover);
    EXPECT_TRUE(sawCalm);
    EXPECT_TRUE(sawAngry);
}

TEST(SystemsGauges, TheAngryLookStartsAtExactlySeven) {
    SystemsDay d;
    auto& angryLook = d.object("AngryLook");
    angryLook.addAnimator().declare("AngryComputer");
    d.gm->angryComputer.reset(&angryLook);
    d.begin();
    d.gm->setPlayingComputer();
    for (float level : {6.99f, 7.0f, 6.99f}) {
        state::day(d.engine()).angryNum = level;
        d.step();
        EXPECT_EQ(angryLook.animator()->getBool("AngryComputer"), level >= 7.0f) << level;
    }
}

}  // namespace
