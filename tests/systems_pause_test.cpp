// The pause menu: what opening hides, how Continue moves every timer of the day, and the
// resume of an interrupted food coma.
#include <gtest/gtest.h>

#include <vector>

#include "state/game_state.h"
#include "tests/systems_fixture.h"

namespace {

using game::GameManager;
using systems::Angry;
using systems::GameSystemPause;
using systems::Hungry;
using systems::Laughing;
using systems::Mosquito;
using systems::Snack;
using systems::StressUI;
using systems::TimeSystem;
using testing_support::SystemsDay;

// A day with every gauge and spawner on its own system object, the six action buttons plus
// Answer and Pause, and the menu.
struct PauseDay : SystemsDay {
    // Builds a day in which each gauge and spawner can be hidden on its own. The stress and hunger
    // components sit on their bars, while anger and laughter sit on a parent object with the bar
    // beneath it. The menu receives the same objects through its lists and starts inactive,
    // because activating it is what opens the pause.
    PauseDay() {
        auto& stressBar = gauge("StressUI");
        stress = &stressBar.add<StressUI>();
        stress->Stress.reset(&stressBar);
        auto& hungerBar = gauge("HungrySystem");
        hunger = &hungerBar.add<Hungry>();
        hunger->hungry.reset(&hungerBar);
        auto& angerSystem = object("AngrySystem");
        auto& angerBar = gauge("Anger", &angerSystem);
        angerSystem.add<Angry>().angry.reset(&angerBar);
        auto& laughSystem = object("LaughingSystem");
        auto& laughBar = gauge("Laughter", &laughSystem);
        laughing = &laughSystem.add<Laughing>();
        laughing->laughing.reset(&laughBar);

        snackItem = &worldObject("SnackItem");
        auto& snackSystem = object("SnackSystem");
        snack = &snackSystem.add<Snack>();
        snack->snack.reset(snackItem);
        mos = &worldObject("Mosquito");
        auto& mosquitoSystem = object("MosquitoSystem");
        mosquito = &mosquitoSystem.add<Mosquito>();
        mosquito->mos.reset(mos);
        mosquito->MosquitoAudio.reset(&sound("MosquitoAudio"));

        fruitAlarm = &object("FruitAlarm", nullptr, false);
        gm->fruitAlarm.reset(fruitAlarm);

        auto& buttons = object("Buttons");
        // The order matters: Phone at index 0 is the button the warning test takes away, and the
        // first six names become the hunger gauge's action buttons.
        for (const char* name :
             {"Phone", "Computer", "Drawing", "Sleeping", "Studying", "Answer", "Pause"}) {
            auto& b = object(name, &buttons);
            b.addButton();
            allButtons.push_back(&b);
            // Stops at six, which leaves Pause, the seventh, out of the buttons a food coma hides.
            if (hunger->button.size() < 6) hunger->button.emplace_back(&b);
        }

        menuObject = &object("PauseMenu", nullptr, false);
        menu = &menuObject->add<GameSystemPause>();
        menu->me.reset(menuObject);
        // Walks the addresses of the three members, so each new button is stored straight into its
        // field.
        for (auto** b : {&continueButton, &mainButton, &restartButton}) {
            *b = &object("MenuButton", menuObject, false);
            (*b)->addButton();
        }
        menu->Continue.reset(continueButton);
        menu->Main.reset(mainButton);
        menu->Restart.reset(restartButton);
        menu->mos.reset(mos);
        menu->snack.reset(snackItem);
        for (core::Object* s : {manager, &stressBar, &hungerBar, &angerSystem, &laughSystem,
                                &snackSystem, &mosquitoSystem})
            menu->system.emplace_back(s);
        // A copy for the helper and the tests, in the menu's order: the manager first, then the
        // six gauge and spawner objects.
        systems = menu->system;
        for (auto* b : allButtons)
            menu->button.emplace_back(b);
    }
    // The pause takes hold inside this call; the tests read its effects without taking a step.
    void open() { menuObject->setActive(true); }
    void resume() {
        // The flag is a request: the menu acts on it during the following step and clears it, so
        // pauseTime2 equals the time after that step.
        state::session(engine()).playContinue = true;
        step();
    }
    int shownButtons() const {
        int n = 0;
        for (auto* b : allButtons)
            n += b->shown() ? 1 : 0;
        return n;
    }
    bool anySystemShown() const {
        for (auto& s : systems)
            if (s->shown()) return true;
        return false;
    }

    StressUI* stress = nullptr;
    Hungry* hunger = nullptr;
    Laughing* laughing = nullptr;
    Snack* snack = nullptr;
    Mosquito* mosquito = nullptr;
    core::Object *snackItem = nullptr, *mos = nullptr, *fruitAlarm = nullptr;
    std::vector<core::Object*> allButtons;
    std::vector<core::ObjectRef> systems;
    core::Object* menuObject = nullptr;
    GameSystemPause* menu = nullptr;
    core::Object *continueButton = nullptr, *mainButton = nullptr, *restartButton = nullptr;
};

TEST(SystemsPause, OpeningHidesTheSystemsButtonsAndItemsAndRaisesEveryResumeFlag) {
    PauseDay d;
    d.begin();
    d.snackItem->setActive(true);
    d.mos->setActive(true);
    d.step();
    d.open();
    EXPECT_TRUE(state::day(d.engine()).pauseBool);
    EXPECT_TRUE(state::session(d.engine()).hungrypauseBool);
    EXPECT_TRUE(state::session(d.engine()).challengepause);
    EXPECT_FALSE(d.anySystemShown());
    EXPECT_EQ(d.shownButtons(), 0);
    EXPECT_FALSE(d.snackItem->shown());
    EXPECT_FALSE(d.mos->shown());
    // The length of the pause is measured from here: it is pauseTime2, set by Continue, minus this
    // value.
    EXPECT_FLOAT_EQ(state::session(d.engine()).pauseTime1, d.now());
    EXPECT_TRUE(d.continueButton->shown());
    EXPECT_TRUE(d.mainButton->shown());
    EXPECT_TRUE(d.restartButton->shown());
}

struct Timer {
    const char* name;
    // Points at the live value in the day or session state, so the test can both plant a number
    // and read the moved one.
    float* value;
};

TEST(SystemsPause, ContinueMovesEveryTimerOfTheDayByThePausedTime) {
    PauseDay d;
    d.begin();
    state::DayState& day = state::day(d.engine());
    state::SessionState& session = state::session(d.engine());
    const std::vector<Timer> timers = {
        {"lastFamilySpawn", &day.lastFamilySpawn},
        {"t1", &session.t1},
        {"doorOpeningTime", &day.doorOpeningTime},
        {"lastHungryTime", &day.lastHungryTime},
        {"lastMealTime", &session.lastMealTime},
        {"lastTimeNum", &day.lastTimeNum},
        {"lastDifficultyUp", &day.lastDifficultyUp},
        {"lastSnack", &day.lastSnack},
        {"lastmos", &day.lastmos},
        {"lastangryTime", &day.lastangryTime},
        {"lastlaughingTime", &day.lastlaughingTime},
        {"lastStressTime", &day.lastStressTime},
    };
    d.step();
    d.open();
    std::vector<float> before;
    // Plants a different time in each timer, 3 for the first up to 14 for the twelfth, so a mix-up
    // between two of them shows. This comes after open(), so opening cannot overwrite them. With a
    // 10 s pause the 3 becomes about 13.
    for (std::size_t i = 0; i < timers.size(); ++i) {
        *timers[i].value = 3.0f + static_cast<float>(i);
        before.push_back(*timers[i].value);
    }
    d.runFor(10.0f);
    d.resume();
    // Uses the measured length rather than 10, because resume() itself takes a frame.
    float paused = state::session(d.engine()).pauseTime2 - state::session(d.engine()).pauseTime1;
    EXPECT_NEAR(paused, 10.0f, 2 * SystemsDay::kFrame);
    EXPECT_FLOAT_EQ(state::session(d.engine()).pauseTime2, d.now());
    for (std::size_t i = 0; i < timers.size(); ++i)
        EXPECT_FLOAT_EQ(*timers[i].value, before[i] + paused) << timers[i].name;
}

TEST(SystemsPause, APauseThatSeemsToEndBeforeItBeganMovesNothing) {
    PauseDay d;
    d.begin();
    d.open();
    // Has to follow open(), which writes pauseTime1. With Continue about 1 s later the difference
    // is near 1 - 50 = -49, and a negative pause must leave the timers as they are.
    state::session(d.engine()).pauseTime1 = d.now() + 50.0f;
    float stressTime = state::day(d.engine()).lastStressTime;
    float knock = state::day(d.engine()).lastFamilySpawn;
    d.runFor(1.0f);
    d.resume();
    EXPECT_EQ(state::day(d.engine()).lastStressTime, stressTime);
    EXPECT_EQ(state::day(d.engine()).lastFamilySpawn, knock);
}

TEST(SystemsPause, NoGaugeMovesWhileTheMenuIsOpen) {
    PauseDay d;
    d.begin();
    // A second of computer play comes first and the mosquito is armed below, so the gauges and the
    // spawner have reason to act and their standing still is the pause's doing.
    d.gm->setPlayingComputer();
    d.runFor(1.0f);
    state::day(d.engine()).going = true;
    d.step();
    d.open();
    const float stress = state::day(d.engine()).StressNum,
                hunger = state::day(d.engine()).hungryNum, anger = state::day(d.engine()).angryNum,
                laughter = d.laughing->laughingNum;
    d.runFor(10.0f);
    // Compared exactly, so even one frame of rise or drain within the 10 s would show.
    EXPECT_EQ(state::day(d.engine()).StressNum, stress);
    EXPECT_EQ(state::day(d.engine()).hungryNum, hunger);
    EXPECT_EQ(state::day(d.engine()).angryNum, anger);
    EXPECT_EQ(d.laughing->laughingNum, laughter);
    EXPECT_FALSE(d.snackItem->shown());
    EXPECT_FALSE(d.mos->shown());
}

// The first firing of each periodic system after Continue comes as late as the pause was long.
struct Due {
    const char* name;
    // Watched for change: a new value means the system has fired.
    float* last;
    // Copied when the list is built, so the interval must have its final value by then.
    float interval;
};

TEST(SystemsPause, EachTimerFallsDueThePausedTimeLaterThanItWouldHave) {
    PauseDay d;
    d.begin();
    d.gm->setDrawing();                   // a day that is not lost meanwhile
    state::day(d.engine()).going = true;  // no sprite in this day, so nothing catches it
    d.runFor(2.5f);
    // Fixes the random wait before it is copied into the list. Four seconds is longer than the 2.5
    // s already run, so the next appearance is still ahead when the pause begins.
    d.mosquito->mostime = 4.0f;
    const std::vector<Due> dues = {
        {"stress step", &state::day(d.engine()).lastStressTime, d.stress->StressUpTime},
        {"hunger step", &state::day(d.engine()).lastHungryTime, d.hunger->hungryTime},
        {"snack", &state::day(d.engine()).lastSnack, d.snack->snacktime},
        {"mosquito", &state::day(d.engine()).lastmos, d.mosquito->mostime},
    };
    // The due times without a pause: a last firing at 2 s with an interval of 4 s gives 6 s, which
    // a 10 s pause should turn into 16 s.
    std::vector<float> wouldBe;
    for (auto& due : dues)
        wouldBe.push_back(*due.last + due.interval);
    d.open();
    d.runFor(10.0f);
    d.resume();
    float paused = state::session(d.engine()).pauseTime2 - state::session(d.engine()).pauseTime1;
    // -1 stands for not fired yet, which no clock time here can be mistaken for.
    std::vector<float> firedAt(dues.size(), -1.0f);
    // Read after resume(), because Continue moves the timers too and that shift would otherwise
    // pass for a firing.
    std::vector<float> last;
    for (auto& due : dues)
        last.push_back(*due.last);
    float until = d.now() + 8.0f;
    while (d.now() < until) {
        d.step();
        for (std::size_t i = 0; i < dues.size(); ++i)
            if (firedAt[i] < 0 && *dues[i].last != last[i]) firedAt[i] = d.now();
    }
    for (std::size_t i = 0; i < dues.size(); ++i) {
        ASSERT_GE(firedAt[i], 0.0f) << dues[i].name;
        // Nothing may fire early, apart from float rounding. The upper limit allows for the first
        // frame at or after the due time, plus half a frame.
        EXPECT_GE(firedAt[i], wouldBe[i] + paused - 1e-4f) << dues[i].name;
        EXPECT_LT(firedAt[i], wouldBe[i] + paused + 1.5 * SystemsDay::kFrame) << dues[i].name;
    }
}

TEST(SystemsPause, ContinueShowsEverythingAgainClosesTheMenuAndHidesTheFruitNotice) {
    PauseDay d;
    d.begin();
    // Put up before the pause, so there is a notice to take down.
    d.fruitAlarm->setActive(true);
    d.snackItem->setActive(true);
    d.mos->setActive(true);
    d.open();
    d.runFor(1.0f);
    d.resume();
    EXPECT_FALSE(d.menuObject->shown());
    EXPECT_FALSE(state::session(d.engine()).playContinue);
    for (auto& s : d.systems)
        EXPECT_TRUE(s->shown()) << s->name();
    EXPECT_EQ(d.shownButtons(), 7);
    EXPECT_FALSE(d.fruitAlarm->shown());
    // A snack or mosquito that was up when the pause began waits for its next appearance.
    EXPECT_FALSE(d.snackItem->shown());
    EXPECT_FALSE(d.mos->shown());
    // The resume flags are their owners' to clear.
    EXPECT_TRUE(state::session(d.engine()).challengepause);
}

TEST(SystemsPause, WithThePhoneTakenAwayContinueBringsBackEveryButtonButThePhone) {
    PauseDay d;
    d.begin();
    state::day(d.engine()).warning = true;
    // Index 0 is Phone. It is in the menu's button list like the others, so Continue has to heed
    // warning to leave it hidden; the remaining six of the seven come back.
    d.allButtons[0]->setActive(false);
    d.open();
    d.runFor(1.0f);
    d.resume();
    EXPECT_FALSE(d.allButtons[0]->shown());
    EXPECT_EQ(d.shownButtons(), 6);
}

TEST(SystemsPause, ContinueDuringAComaWithFourSecondsLeftKeepsTheButtonsHiddenFourMore) {
    PauseDay d;
    d.begin();
    // The routine runs up to its first wait within this call, so fullSleep is set before a frame
    // has passed.
    d.hunger->startRoutine(d.hunger->fullsleep(7.0f));
    ASSERT_TRUE(state::day(d.engine()).fullSleep);
    d.runFor(3.0f);
    float pausedAt = d.now();
    // The remainder counts from fullSleeptime, the start of the coma: 7 - 3 = 4 s, give or take a
    // frame.
    float left = 7.0f - (pausedAt - d.hunger->fullSleeptime);
    ASSERT_NEAR(left, 4.0f, 2 * SystemsDay::kFrame);
    d.open();
    // Longer than the 4 s left, so a coma that kept counting during the pause would be over by
    // Continue.
    d.runFor(10.0f);
    d.resume();
    // The menu shows the buttons; the restarted coma hides them on the same or the next frame.
    d.step();
    float resumedAt = d.now();
    EXPECT_EQ(d.shownButtons(), 1) << "only Pause is not an action button";
    EXPECT_TRUE(state::day(d.engine()).fullSleep);
    // Taking up the coma again uses up the flag, and lasttime holds the remainder it was restarted
    // with.
    EXPECT_FALSE(state::session(d.engine()).hungrypauseBool);
    EXPECT_NEAR(d.hunger->lasttime, left, 1e-4f);
    // Checks each frame until 0.1 s before the end; the 0.2 s that follow carry the clock just
    // past it, so the buttons must be back within about 0.1 s of the due time.
    while (d.now() < resumedAt + left - 0.1f) {
        d.step();
        ASSERT_EQ(d.shownButtons(), 1) << d.now() - resumedAt << " s after Continue";
    }
    d.runFor(0.2f);
    EXPECT_EQ(d.shownButtons(), 7);
    EXPECT_FALSE(state::day(d.engine()).fullSleep);
}

TEST(SystemsPause, AResumeFlagWithoutAComaIsClearedAndStartsNothing) {
    PauseDay d;
    d.begin();
    // Opening raises hungrypauseBool whether or not a coma is running, so the hunger gauge has to
    // tell the two cases apart by fullSleep.
    d.open();
    d.runFor(1.0f);
    d.resume();
    // Gives the hunger gauge, shown again by resume(), a frame to deal with the flag.
    d.step();
    EXPECT_FALSE(state::session(d.engine()).hungrypauseBool);
    EXPECT_FALSE(state::day(d.engine()).fullSleep);
    EXPECT_EQ(d.shownButtons(), 7);
}

}  // namespace
