// The stress gauge: its steps per activity, the mosquito's extra, the floor and the full bar.
#include <gtest/gtest.h>

#include "state/game_state.h"
#include "tests/systems_fixture.h"

namespace {

using game::PlayingState;
using game::State;
using systems::StressUI;
using testing_support::SystemsDay;

struct StressDay : SystemsDay {
    StressDay() {
        auto& bar = gauge("Stress");
        stress = &bar.add<StressUI>();
        stress->Stress.reset(&bar);
    }
    // Runs frames until the next stress step has happened; returns false if none came.
    bool nextStep() {
        float last = state::day(engine()).lastStressTime;
        for (int i = 0; i < 60; ++i) {
            step();
            if (state::day(engine()).lastStressTime != last) return true;
        }
        return false;
    }
    void act(PlayingState s) {
        switch (s) {
            case PlayingState::PlayingComputer:
                gm->setPlayingComputer();
                break;
            case PlayingState::PlayingPhone:
                gm->setPlayingPhone();
                break;
            case PlayingState::Sleeping:
                gm->setSleeping();
                break;
            case PlayingState::Drawing:
                gm->setDrawing();
                break;
            case PlayingState::Studying:
                gm->setStudying();
                break;
        }
    }
    StressUI* stress = nullptr;
};

TEST(SystemsStress, StudyingAloneFromTheStartFillsTheGaugeInSixtySevenStepsThenLosesTheDay) {
    StressDay d;
    d.begin();
    EXPECT_FLOAT_EQ(state::day(d.engine()).StressNum, 5.0f);
    EXPECT_FLOAT_EQ(d.stress->Stress->max, 10.0f);
    for (int steps = 1; steps <= 67; ++steps) {
        ASSERT_TRUE(d.nextStep()) << "step " << steps;
        ASSERT_NE(d.gm->state(), State::Gameover) << "lost early, at step " << steps;
        if (steps == 66) {
            EXPECT_LT(state::day(d.engine()).StressNum, 10.0f);
        }
    }
    EXPECT_NEAR(state::day(d.engine()).StressNum, 10.025f, 1e-3f);
    // The bar is read before the step, so the loss comes on the frame after the 67th step.
    d.step();
    ASSERT_EQ(d.gm->state(), State::Gameover);
    float level = state::day(d.engine()).StressNum;
    d.runFor(1.0f);
    EXPECT_EQ(state::day(d.engine()).StressNum, level) << "a lost day freezes the level";
    EXPECT_FLOAT_EQ(d.stress->Stress->value(), 10.0f);
}

struct RateCase {
    PlayingState activity;
    bool mosquito;
    float perStep;
};

class SystemsStressRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(SystemsStressRates, EachStepMovesTheLevelByItsActivityRatePlusTheBuzz) {
    const RateCase& c = GetParam();
    StressDay d;
    d.begin();
    d.act(c.activity);
    ASSERT_EQ(d.gm->playingState(), c.activity);
    state::day(d.engine()).mosActive = c.mosquito;
    ASSERT_TRUE(d.nextStep());
    float before = state::day(d.engine()).StressNum;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(d.nextStep());
    EXPECT_NEAR(state::day(d.engine()).StressNum - before, 20 * c.perStep, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(ByActivity, SystemsStressRates,
                         ::testing::Values(RateCase{PlayingState::Studying, false, 0.075f},
                                           RateCase{PlayingState::Studying, true, 0.1f},
                                           RateCase{PlayingState::PlayingComputer, false, -0.05f},
                                           RateCase{PlayingState::PlayingComputer, true, -0.025f},
                                           RateCase{PlayingState::PlayingPhone, true, -0.025f},
                                           RateCase{PlayingState::Sleeping, false, -0.1f},
                                           RateCase{PlayingState::Sleeping, true, -0.075f},
                                           RateCase{PlayingState::Drawing, false, -0.025f},
                                           // Drawing under a buzzing mosquito holds the level.
                                           RateCase{PlayingState::Drawing, true, 0.0f}));

struct FloorCase {
    PlayingState activity;
    float from;
    float after;
};

class SystemsStressFloor : public ::testing::TestWithParam<FloorCase> {};

TEST_P(SystemsStressFloor, RestingStopsAtZeroButStudyingClimbsFromANegativeLevel) {
    const FloorCase& c = GetParam();
    StressDay d;
    d.begin();
    d.act(c.activity);
    ASSERT_TRUE(d.nextStep());
    state::day(d.engine()).StressNum = c.from;
    ASSERT_TRUE(d.nextStep());
    EXPECT_NEAR(state::day(d.engine()).StressNum, c.after, 1e-6f);
    EXPECT_GE(d.stress->Stress->value(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Floor, SystemsStressFloor,
    ::testing::Values(FloorCase{PlayingState::Sleeping, 0.03f, 0.0f},
                      FloorCase{PlayingState::PlayingPhone, 0.01f, 0.0f},
                      FloorCase{PlayingState::Drawing, 0.025f, 0.0f},
                      // A fruit can take a studying boy below zero; that is not floored.
                      FloorCase{PlayingState::Studying, -1.0f, -0.925f}));

TEST(SystemsStress, EveryDayStartsAtFiveEvenAfterADayLostAtTen) {
    {
        StressDay lost;
        lost.begin();
        state::day(lost.engine()).StressNum = 10.0f;
        lost.step(2);
        ASSERT_EQ(lost.gm->state(), State::Gameover);
    }
    // The class-wide level outlives the lost day; only the next day's first frame resets it.
    StressDay next;
    state::day(next.engine()).StressNum = 10.0f;
    state::day(next.engine()).mosActive = true;
    next.begin();
    EXPECT_FLOAT_EQ(state::day(next.engine()).StressNum, 5.0f);
    EXPECT_FALSE(state::day(next.engine()).mosActive);
    EXPECT_NE(next.gm->state(), State::Gameover);
}

TEST(SystemsStress, AHiddenGaugeStandsStill) {
    StressDay d;
    d.begin();
    float level = state::day(d.engine()).StressNum;
    d.stress->object().setActive(false);
    d.runFor(2.0f);
    EXPECT_EQ(state::day(d.engine()).StressNum, level);
}

}  // namespace
