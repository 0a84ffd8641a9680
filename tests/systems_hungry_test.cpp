// Fullness: the hunger steps, overeating and the food coma, the fruit's exemption, and snacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/game_state.h"
#include "tests/systems_fixture.h"

namespace {

using game::PlayingState;
using game::State;
using systems::Hungry;
using systems::Snack;
using systems::SnackItem;
using testing_support::SystemsDay;

struct HungerDay : SystemsDay {
    HungerDay() {
        auto& bar = gauge("Hunger");
        hunger = &bar.add<Hungry>();
        hunger->hungry.reset(&bar);
        auto& buttons = object("Buttons");
        for (int i = 0; i < 6; ++i) {
            auto& b = object("Action" + std::to_string(i), &buttons);
            b.addButton();
            hunger->button.emplace_back(&b);
            actions.push_back(&b);
        }
    }
    int shownButtons() const {
        int n = 0;
        for (auto* b : actions)
            n += b->shown() ? 1 : 0;
        return n;
    }
    Hungry* hunger = nullptr;
    std::vector<core::Object*> actions;
};

TEST(SystemsHunger, AnUnfedDayStarvesOnTheSeventhHungerStepThirtyFiveSecondsIn) {
    HungerDay d;
    d.begin();
    float dayStart = d.now();
    EXPECT_FLOAT_EQ(state::day(d.engine()).hungryNum, 10.0f);
    EXPECT_FLOAT_EQ(d.hunger->hungry->max, 10.0f);
    int steps = 0;
    float last = state::day(d.engine()).lastHungryTime;
    while (d.gm->state() != State::Gameover && d.now() < dayStart + 60) {
        d.step();
        if (state::day(d.engine()).lastHungryTime != last) {
            ++steps;
            last = state::day(d.engine()).lastHungryTime;
        }
    }
    ASSERT_EQ(d.gm->state(), State::Gameover);
    EXPECT_EQ(steps, 7);
    EXPECT_NEAR(state::day(d.engine()).hungryNum, -0.5f, 1e-5f);
    // Each step comes on the first frame at or after its five seconds.
    EXPECT_GE(d.now() - dayStart, 35.0f);
    EXPECT_LT(d.now() - dayStart, 35.0f + 8 * SystemsDay::kFrame);
    // No step after the loss.
    d.runFor(6.0f);
    EXPECT_NEAR(state::day(d.engine()).hungryNum, -0.5f, 1e-5f);
}

struct ComaCase {
    bool phoneTaken;
    int buttonsBack;
};

class SystemsFoodComa : public ::testing::TestWithParam<ComaCase> {};

TEST_P(SystemsFoodComa, AMealAtEightOverfillsToElevenAndSleepsSevenSecondsWithoutButtons) {
    const ComaCase& c = GetParam();
    HungerDay d;
    d.begin();
    state::day(d.engine()).warning = c.phoneTaken;
    if (c.phoneTaken) d.actions[0]->setActive(false);
    state::day(d.engine()).hungryNum = 8.0f;
    state::day(d.engine()).hungryNum += 5.0f;  // the meal
    d.step();
    float comaStart = d.now();
    EXPECT_FLOAT_EQ(state::day(d.engine()).hungryNum, 11.0f);
    EXPECT_FLOAT_EQ(d.hunger->hungry->value(), 10.0f);
    EXPECT_TRUE(state::day(d.engine()).fullSleep);
    EXPECT_EQ(d.shownButtons(), 0);
    EXPECT_EQ(d.gm->playingState(), PlayingState::Sleeping);
    while (d.now() < comaStart + 7.0f - 0.05f) {
        d.step();
        ASSERT_EQ(d.shownButtons(), 0) << "at " << d.now() - comaStart << " s";
    }
    d.runFor(0.1f);
    EXPECT_EQ(d.shownButtons(), c.buttonsBack);
    EXPECT_EQ(d.actions[0]->shown(), !c.phoneTaken);
    EXPECT_FALSE(state::day(d.engine()).fullSleep);
}

INSTANTIATE_TEST_SUITE_P(Phone, SystemsFoodComa,
                         ::testing::Values(ComaCase{false, 6}, ComaCase{true, 5}));

TEST(SystemsHunger, OverfullnessRestartsTheComaEveryFrameUntilTheNextHungerStep) {
    HungerDay d;
    d.begin();
    state::day(d.engine()).hungryNum = 13.0f;
    d.step();
    float stepDue = state::day(d.engine()).lastHungryTime + d.hunger->hungryTime;
    float lastComa = d.hunger->fullSleeptime;
    int comas = 1;
    while (d.now() < stepDue) {
        d.step();
        if (d.hunger->fullSleeptime != lastComa) {
            ++comas;
            lastComa = d.hunger->fullSleeptime;
        }
    }
    EXPECT_FLOAT_EQ(state::day(d.engine()).hungryNum, 9.5f);
    EXPECT_GT(comas, 200) << "one coma per frame at 11.0";
    // The buttons come back seven seconds after the first coma, the later ones only repeat it.
    d.runFor(7.0f - 5.0f + 0.1f);
    EXPECT_FALSE(state::day(d.engine()).fullSleep);
    EXPECT_EQ(d.shownButtons(), 6);
}

// What is eaten after a fruit has overfilled the boy, on a later frame before the next hunger
// step: nothing, another fruit, a snack or a meal. Only the meal overfills again by itself.
struct AfterFruit {
    const char* what;
    float add;       // fullness added on the later frame
    bool fruit;      // that later addition is a fruit too
    bool snack;      // it is a snack (which tops up to 10 at most)
    bool coma;       // a food coma follows
    float fullness;  // where fullness stands then
};

class SystemsFruit : public ::testing::TestWithParam<AfterFruit> {};

TEST_P(SystemsFruit, AFruitNeverStartsAComaAndAMealOnTopOfItDoes) {
    const AfterFruit& c = GetParam();
    HungerDay d;
    d.begin();
    state::day(d.engine()).hungryNum = 9.5f;
    state::day(d.engine()).hungryNum += 1.0f;  // the fruit
    state::day(d.engine()).fruitTime = true;
    float stepDue = state::day(d.engine()).lastHungryTime + d.hunger->hungryTime;
    // It overfills to the top and stays there, awake, frame after frame.
    for (int i = 0; i < 30; ++i) {
        d.step();
        ASSERT_FLOAT_EQ(state::day(d.engine()).hungryNum, 11.0f) << "frame " << i;
        ASSERT_FALSE(state::day(d.engine()).fullSleep) << "frame " << i;
        ASSERT_EQ(d.shownButtons(), 6) << "frame " << i;
    }
    ASSERT_LT(d.now(), stepDue);
    if (c.snack) {
        state::day(d.engine()).hungryNum = state::day(d.engine()).hungryNum < 9.0f
                                               ? state::day(d.engine()).hungryNum + 1.0f
                                               : 10.0f;
    } else {
        state::day(d.engine()).hungryNum += c.add;
        if (c.fruit) state::day(d.engine()).fruitTime = true;
    }
    d.step();
    d.step();
    EXPECT_EQ(state::day(d.engine()).fullSleep, c.coma) << c.what;
    EXPECT_EQ(d.shownButtons(), c.coma ? 0 : 6) << c.what;
    EXPECT_FLOAT_EQ(state::day(d.engine()).hungryNum, c.fullness) << c.what;
    // A meal after the snack's 10.0 overfills as any meal does.
    if (c.snack) {
        state::day(d.engine()).hungryNum += 5.0f;
        d.step();
        EXPECT_TRUE(state::day(d.engine()).fullSleep) << c.what;
    }
    // The next hunger step brings him below the top; nothing of the fruit lingers.
    if (!c.coma && !c.snack) {
        d.runFor(stepDue - d.now() + 0.05f);
        EXPECT_FLOAT_EQ(state::day(d.engine()).hungryNum, 9.5f) << c.what;
        EXPECT_FALSE(state::day(d.engine()).fullSleep) << c.what;
        state::day(d.engine()).hungryNum += 5.0f;
        d.step();
        EXPECT_TRUE(state::day(d.engine()).fullSleep) << c.what << ": a meal after the fruit's day";
    }
}

INSTANTIATE_TEST_SUITE_P(Later, SystemsFruit,
                         ::testing::Values(AfterFruit{"nothing", 0.0f, false, false, false, 11.0f},
                                           AfterFruit{"another fruit", 1.0f, true, false, false,
                                                      11.0f},
                                           AfterFruit{"a snack", 0.0f, false, true, false, 10.0f},
                                           AfterFruit{"a meal", 5.0f, false, false, true, 11.0f}),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// ---------------------------------------------------------------- snacks

struct SnackDay : HungerDay {
    SnackDay() {
        item = &worldObject("SnackItem");
        item->add<SnackItem>().snack.reset(item);
        auto& spawner = object("SnackSystem");
        spawner.addAudio();
        snack = &spawner.add<Snack>();
        snack->snack.reset(item);
        snack->audioSource.reset(&spawner);
        snack->clip = engine().clip("munch");
    }
    core::Object* item = nullptr;
    Snack* snack = nullptr;
};

TEST(SystemsSnack, ASnackShowsEveryFiveSecondsForTwoSecondsInsideTheRectangle) {
    SnackDay d;
    d.fixture.prefs.setFloat("soundEffectVol", 0.4f);
    d.begin();
    EXPECT_FLOAT_EQ(d.snack->audioSource->volume, 0.4f);
    std::vector<float> shows, hides;
    bool was = d.item->shown();
    float dayStart = d.now();
    while (d.now() < dayStart + 32.5f) {
        d.step();
        bool is = d.item->shown();
        if (is && !was) {
            shows.push_back(d.now());
            core::Vec3 p = d.item->absolutePosition();
            EXPECT_GE(p.x, -7.0f);
            EXPECT_LE(p.x, 1.0f);
            EXPECT_GE(p.y, -4.0f);
            EXPECT_LE(p.y, 2.0f);
            EXPECT_EQ(p.z, 0.0f);
        }
        if (!is && was) hides.push_back(d.now());
        was = is;
        state::day(d.engine()).hungryNum = 10.0f;  // keeps the boy fed through the whole test
    }
    ASSERT_EQ(shows.size(), 6u);
    EXPECT_NEAR(shows[0] - dayStart, 5.0f, 2 * SystemsDay::kFrame);
    for (std::size_t i = 0; i < shows.size(); ++i) {
        if (i > 0) {
            EXPECT_NEAR(shows[i] - shows[i - 1], 5.0f, 2 * SystemsDay::kFrame);
        }
        ASSERT_LT(i, hides.size());
        EXPECT_NEAR(hides[i] - shows[i], 2.0f, 2 * SystemsDay::kFrame);
    }
}

struct SnackCase {
    float before;
    float after;
};

class SystemsSnackEaten : public ::testing::TestWithParam<SnackCase> {};

TEST_P(SystemsSnackEaten, ASnackAddsOneButNeverOverfillsAndItsSoundPlaysFromTheSpawner) {
    const SnackCase& c = GetParam();
    SnackDay d;
    d.begin();
    d.item->setActive(true);
    state::day(d.engine()).hungryNum = c.before;
    d.engine().queueTouch(*d.item);
    d.fixture.step(SystemsDay::kFrame);
    EXPECT_FLOAT_EQ(state::day(d.engine()).hungryNum, c.after);
    EXPECT_FALSE(d.item->shown());
    EXPECT_FALSE(state::day(d.engine()).fullSleep) << "a snack never sends him to sleep";
    EXPECT_EQ(d.oneShots(d.snack->clip), 1);
    EXPECT_FALSE(state::day(d.engine()).snackClick);
    d.step(2);
    EXPECT_EQ(d.oneShots(d.snack->clip), 1);
}

INSTANTIATE_TEST_SUITE_P(Fullness, SystemsSnackEaten,
                         ::testing::Values(SnackCase{3.0f, 4.0f}, SnackCase{8.5f, 9.5f},
                                           SnackCase{8.99f, 9.99f}, SnackCase{9.0f, 10.0f},
                                           SnackCase{9.5f, 10.0f}, SnackCase{11.0f, 10.0f}));

TEST(SystemsSnack, AfterTheDayIsLostNoSnackAppearsAndAVisibleOneIsHidden) {
    SnackDay d;
    d.begin();
    d.item->setActive(true);
    d.gm->setGameover();
    d.step();
    EXPECT_FALSE(d.item->shown());
    float lastSnack = state::day(d.engine()).lastSnack;
    d.runFor(11.0f);
    EXPECT_EQ(state::day(d.engine()).lastSnack, lastSnack);
    EXPECT_FALSE(d.item->shown());
}

}  // namespace
