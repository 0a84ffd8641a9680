// The mosquito: its appearances, the touches that catch it, its sounds and its stress.
#include <gtest/gtest.h>

#include <vector>

#include "state/game_state.h"
#include "tests/systems_fixture.h"

namespace {

using game::State;
using systems::Mosquito;
using systems::MosquitoSprite;
using systems::StressUI;
using testing_support::SystemsDay;

// Builds a small day with a stress gauge, a buzz, a touchable mosquito and its spawner, and
// follows the event frame by frame. A test calls begin(), arms the event through the shared day
// flag going, then steps the clock and reads back what is shown. Spawner and sprite refer to the
// same mosquito and buzz objects, so a touch on the one can end the appearances made by the other.
// Values set before begin() are either kept, as catchMos is, or reset, as going and mosNum are.
struct MosquitoDay : SystemsDay {
    MosquitoDay() {
        auto& bar = gauge("Stress");
        stress = &bar.add<StressUI>();
        stress->Stress.reset(&bar);
        buzz = &sound("MosquitoAudio");
        mos = &worldObject("Mosquito");
        sprite = &mos->add<MosquitoSprite>();
        sprite->mos.reset(mos);
        sprite->mosAudio.reset(buzz);
        auto& spawner = object("MosquitoSystem");
        spawner.addAudio();
        mosquito = &spawner.add<Mosquito>();
        mosquito->mos.reset(mos);
        mosquito->MosquitoAudio.reset(buzz);
        mosquito->audioSource.reset(&spawner);
        mosquito->audioClip = engine().clip("swat");
        // Out of reach unless a test says otherwise (the stage table sets it in a real day).
        state::tuning(engine()).catchMos = 1000;
    }
    // Runs until the mosquito shows itself; false if it does not within the time.
    bool waitForAppearance(float seconds = 5.0f) {
        // Looks before it steps, so a mosquito that is already up costs no time; the closing check
        // covers the last step. The default 5 s outlasts the longest gap of 4 s between
        // appearances.
        float until = now() + seconds;
        while (now() < until) {
            if (mos->shown()) return true;
            step();
        }
        return mos->shown();
    }
    StressUI* stress = nullptr;
    core::Object* buzz = nullptr;
    core::Object* mos = nullptr;
    MosquitoSprite* sprite = nullptr;
    Mosquito* mosquito = nullptr;
};

TEST(SystemsMosquito, ADayStartsWithoutAMosquito) {
    MosquitoDay d;
    state::day(d.engine()).going = true;
    state::day(d.engine()).mosNum = 1;
    d.buzz->setActive(true);
    d.begin();
    EXPECT_FALSE(state::day(d.engine()).going);
    EXPECT_EQ(state::day(d.engine()).mosNum, 0);
    EXPECT_FALSE(d.buzz->shown());
    // The first wait lies between 1 and 3 s, so the 10 s run below passes it three times over and
    // still shows nothing while going is false.
    EXPECT_GE(d.mosquito->mostime, 1.0f);
    EXPECT_LE(d.mosquito->mostime, 3.0f);
    d.runFor(10.0f);
    EXPECT_FALSE(d.mos->shown());
    EXPECT_FALSE(state::day(d.engine()).mosActive);
}

TEST(SystemsMosquito, ArmedLateItAppearsAtOnceThenOneSecondInEveryTwoToFourInsideTheRectangle) {
    MosquitoDay d;
    d.begin();
    d.gm->setDrawing();  // holds the stress while it buzzes, so the day lasts
    d.runFor(6.0f);
    state::day(d.engine()).going = true;
    d.step();
    EXPECT_TRUE(d.mos->shown()) << "the first appearance is overdue";
    EXPECT_TRUE(d.buzz->shown());
    EXPECT_TRUE(state::day(d.engine()).mosActive);
    std::vector<float> shows, hides;
    // The first appearance was asserted above, so its time opens the list; each later hide then
    // has the same index as its own show.
    bool was = true;
    shows.push_back(d.now());
    float until = d.now() + 40.0f;
    while (d.now() < until) {
        d.step();
        bool is = d.mos->shown();
        if (is && !was) {
            shows.push_back(d.now());
            core::Vec3 p = d.mos->absolutePosition();
            EXPECT_TRUE(p.x >= -7.0f && p.x <= 1.0f && p.y >= -4.0f && p.y <= 2.0f)
                << p.x << ", " << p.y;
        }
        if (!is && was) hides.push_back(d.now());
        was = is;
    }
    // At the longest gap of 4 s, 40 s hold ten more appearances after the first; asking for ten in
    // total leaves room for frame rounding.
    ASSERT_GE(shows.size(), 10u);
    bool sawGap[5] = {};
    for (std::size_t i = 1; i < shows.size(); ++i) {
        float gap = shows[i] - shows[i - 1];
        // Rounds to the nearest second, for example 2.98 + 0.5 = 3.48, cut to 3, because an
        // appearance can only begin on a frame.
        int whole = static_cast<int>(gap + 0.5f);
        EXPECT_NEAR(gap, static_cast<float>(whole), 2 * SystemsDay::kFrame);
        EXPECT_GE(whole, 2);
        EXPECT_LE(whole, 4);
        if (whole >= 0 && whole < 5) sawGap[whole] = true;
    }
    EXPECT_TRUE(sawGap[2] && sawGap[3] && sawGap[4]) << "2, 3 and 4 seconds all come up";
    // Walks the hides, not the shows, because the run may stop while the last mosquito is still
    // up.
    for (std::size_t i = 0; i < hides.size(); ++i)
        EXPECT_NEAR(hides[i] - shows[i], 1.0f, 2 * SystemsDay::kFrame);
}

TEST(SystemsMosquito, TheCatchingTouchEndsTheEventAndItsSoundStillPlays) {
    MosquitoDay d;
    // Replaces the fixture's 1000, so touches 1 to 4 raise cnt and the fifth ends the event.
    state::tuning(d.engine()).catchMos = 5;
    d.begin();
    d.gm->setDrawing();
    state::day(d.engine()).going = true;
    for (int touch = 1; touch <= 5; ++touch) {
        ASSERT_TRUE(d.waitForAppearance()) << "appearance for touch " << touch;
        d.touch(*d.mos);
        if (touch < 5) {
            EXPECT_TRUE(state::day(d.engine()).going);
            EXPECT_EQ(d.sprite->cnt, touch) << "touches count across appearances";
            // Let this appearance end, so the next touch comes at another one.
            while (d.mos->shown())
                d.step();
        }
    }
    EXPECT_FALSE(state::day(d.engine()).going);
    EXPECT_FALSE(d.mos->shown());
    EXPECT_FALSE(d.buzz->shown());
    EXPECT_FALSE(state::day(d.engine()).mosActive);
    EXPECT_EQ(d.sprite->cnt, 0);
    d.step();
    // The fifth swat counts although the mosquito is already hidden, because the sound's source is
    // the spawner's object.
    EXPECT_EQ(d.oneShots(d.mosquito->audioClip), 5);
    EXPECT_FALSE(state::session(d.engine()).mosTouch);
    d.runFor(6.0f);
    EXPECT_FALSE(d.mos->shown()) << "no appearance after the catch";
}

TEST(SystemsMosquito, ABuzzingMosquitoAddsToEveryStressStepUntilCaught) {
    MosquitoDay d;
    d.begin();
    state::tuning(d.engine()).catchMos = 1;
    state::day(d.engine()).going = true;
    d.step();
    auto stepDelta = [&] {
        // Reads the gauge, then runs frames until lastStressTime moves, so the result covers one
        // stress step. It needs a running day, as the loop has no time limit.
        float last = state::day(d.engine()).lastStressTime;
        float before = state::day(d.engine()).StressNum;
        while (state::day(d.engine()).lastStressTime == last)
            d.step();
        return state::day(d.engine()).StressNum - before;
    };
    // Drops the step already under way, so the measured one has the buzz on throughout: 0.075 +
    // 0.025 = 0.1.
    stepDelta();
    EXPECT_NEAR(stepDelta(), 0.1f, 1e-5f) << "studying 0.075 plus the buzz";
    ASSERT_TRUE(d.waitForAppearance());
    d.touch(*d.mos);
    ASSERT_FALSE(state::day(d.engine()).going);
    // The catch may fall in the middle of an interval, yet the step comes out plain: the buzz
    // counts at the moment of the step.
    EXPECT_NEAR(stepDelta(), 0.075f, 1e-5f);
}

TEST(SystemsMosquito, ALostDaySilencesTheBuzzAndStopsTheAppearances) {
    MosquitoDay d;
    d.begin();
    state::day(d.engine()).going = true;
    d.step();
    ASSERT_TRUE(d.buzz->shown());
    d.gm->setGameover();
    d.step();
    EXPECT_FALSE(d.buzz->shown());
    // Two seconds let a one-second appearance that had begun run out; after that lastmos must
    // stand still for 6 s, longer than the widest gap.
    d.runFor(2.0f);
    float lastmos = state::day(d.engine()).lastmos;
    d.runFor(6.0f);
    EXPECT_EQ(state::day(d.engine()).lastmos, lastmos);
    EXPECT_FALSE(d.mos->shown());
    EXPECT_TRUE(state::day(d.engine()).going) << "the event itself is not over";
}

}  // namespace
