// A thousand seeded days of a player who clicks and touches whatever is on the screen: nothing
// crashes, and every frame the day keeps the promises its rules make.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/session/session.h"
#include "core/random.h"
#include "save/keys.h"
#include "state/game_state.h"
#include "tests/game_session.h"
#include "tests/systems_fixture.h"

namespace {

using game::GameManager;
using game::Playing;
using game::PlayingType;
using game::State;
using systems::Angry;
using systems::GameSystemPause;
using systems::Hungry;
using systems::Laughing;
using systems::Mosquito;
using systems::Snack;
using systems::StressUI;
using systems::TimeSystem;

int soakDays() {
    const char* text = std::getenv("STUDYROOM_SOAK_DAYS");
    if (!text || !*text) return 1000;
    int n = std::atoi(text);
    return n > 0 ? n : 1000;
}

constexpr float kEps = 1e-4f;
// Longest stretch of play per day: a story day is 90 clock steps plus its meal prompts and
// pauses; an endless day only ends when it is lost.
constexpr int kStoryFrames = 150 * 60;
constexpr int kEndlessFrames = 120 * 60;
// How long a lost or cleared day is watched before the next one.
constexpr int kAfterEnd = 90;

// Stored values that may only grow. Counts and times are read every frame; the stage keys (text,
// so a read copies) every second, which still catches any that is lost.
struct Stored {
    std::vector<std::int32_t> counts;
    std::vector<float> times;
    std::vector<bool> cleared;
};

const save::IntKey kCounts[] = {
    save::kMeal,           save::kNoMeal,    save::kWarning,    save::kEatFruit,  save::kDogVisit,
    save::kFatherGameOver, save::kHighScore, save::kClearCount, save::kCheckCall, save::kTutorial};
const save::RealKey kTimes[] = {save::kPhoneTime, save::kComTime, save::kDrawTime, save::kSleepTime,
                                save::kStudyTime};

void readStored(const core::Prefs& prefs, Stored& s, bool withStages) {
    s.counts.clear();
    s.times.clear();
    for (auto k : kCounts)
        s.counts.push_back(save::read(prefs, k));
    for (auto k : kTimes)
        s.times.push_back(save::read(prefs, k));
    if (!withStages) return;
    s.cleared.clear();
    for (auto k : save::kStageClear)
        s.cleared.push_back(save::read(prefs, k) == save::kClearValue);
}

// The class-wide clock times of the day: each is set to the present time or moved forward by a
// pause, never back, also across days.
std::vector<float*> timers(core::Engine& engine) {
    state::DayState& day = state::day(engine);
    state::SessionState& session = state::session(engine);
    return {&day.lastFamilySpawn,  &session.t1,        &day.doorOpeningTime,  &day.lastHungryTime,
            &session.lastMealTime, &day.lastTimeNum,   &day.lastDifficultyUp, &day.lastSnack,
            &day.lastmos,          &day.lastangryTime, &day.lastlaughingTime, &day.lastStressTime,
            &session.pauseTime1,   &session.pauseTime2};
}

// How a day of the soak came to its end.
enum class Outcome { Lost, Cleared, Left, Unfinished, Broken };

class Soak {
  public:
    Soak() : session_(options()), bot_(20240917) {
        session_.recording().setCapacity(64);
        readStored(session_.prefs(), stored_, true);
        for (float* t : timers(engine()))
            lastTimers_.push_back(*t);
    }

    static app::SessionOptions options() {
        app::SessionOptions o = testing_support::gameSessionOptions();
        o.seed = 1234567;
        return o;
    }

    // One day; Broken as soon as a promise is broken (the failure has been reported).
    Outcome day(int n) {
        int stage = bot_.range(0, 8) == 0 ? 10 : bot_.range(1, 8);
        state::session(engine()).stageDifficulty = stage;
        engine().loadSceneNow("InGame");
        collectTargets();
        laughing_.reset(engine().findFirst<Laughing>());
        hungry_.reset(engine().findFirst<Hungry>());
        stress_.reset(engine().findFirst<StressUI>());
        gm_ = nullptr;
        lost_ = false;
        int limit = stage == 10 ? kEndlessFrames : kStoryFrames;
        int endedAt = -1;
        // Most days a wild player presses something every few frames; some days a wary one
        // presses less often and keeps an eye on the door, so that days also run to their end.
        wary_ = bot_.range(0, 3) == 0;
        int nextAction = nextPressIn();
        hungerShown_ = false;
        for (int frame = 0; frame < limit; ++frame) {
            if (wary_ && frame > 0) lookAtTheDoor();
            if (--nextAction <= 0) {
                act();
                nextAction = nextPressIn();
            }
            session_.step();
            // Left for the stage selection, or Retry began a new day.
            if (engine().sceneName() != "InGame") return lost_ ? Outcome::Lost : Outcome::Left;
            GameManager* gm = GameManager::instance(engine());
            if (!gm || (gm_ && gm != gm_)) return lost_ ? Outcome::Lost : Outcome::Left;
            gm_ = gm;
            if (!check(n, stage, frame)) return Outcome::Broken;
            State s = gm->state();
            if (endedAt < 0 && (s == State::Gameover || s == State::Clear)) endedAt = frame;
            if (endedAt >= 0 && frame - endedAt > kAfterEnd)
                return s == State::Gameover ? Outcome::Lost : Outcome::Cleared;
        }
        return Outcome::Unfinished;
    }

    core::Engine& engine() { return session_.engine(); }

  private:
    void collectTargets() {
        buttons_.clear();
        touchables_.clear();
        engine().visitAll([&](core::Object& o) {
            if (o.button()) buttons_.emplace_back(&o);
            if (o.touch()) touchables_.emplace_back(&o);
            return true;
        });
    }

    // Leaving the day is allowed, but rarely, so that most days are played to their end.
    bool leavesTheDay(core::Object& o) {
        auto* p = o.get<PlayingType>();
        if (!p) return false;
        return p->playingType == Playing::Retry || p->playingType == Playing::GoToMain ||
               p->playingType == Playing::NextStage;
    }

    // Frames until the next random press.
    int nextPressIn() { return wary_ ? bot_.range(60, 180) : bot_.range(1, 12); }

    void clickIfShown(const char* path) {
        core::Object* o = engine().findPath(path);
        if (o && o->shown()) engine().queueClick(*o);
    }

    void touchIfShown(const char* path) {
        core::Object* o = engine().findPath(path);
        if (o && o->shown()) engine().queueTouch(*o);
    }

    // What a careful player does on top of his random presses: studies while someone may look
    // in and answers a knock once he does, unwinds between visits, eats snacks and meals when
    // hungry, and gets rid of the mosquito and the father.
    void lookAtTheDoor() {
        GameManager& gm = *gm_;
        auto activity = gm.playingState();
        if (!state::day(engine()).next) {
            // Answering while playing would open the door on him: study first.
            if (activity != game::PlayingState::Studying)
                clickIfShown("Canvas/Buttons/Studying");
            else if (gm.AnsweringWait && !gm.Answering)
                clickIfShown("Canvas/Buttons/Answer");
        } else {
            // Between visits: unwind with whatever gauge has room left, never to the full.
            float laughter = laughing_ ? laughing_->laughingNum : 0.0f;
            bool computer = activity == game::PlayingState::PlayingComputer;
            bool phone = activity == game::PlayingState::PlayingPhone;
            if ((computer && state::day(engine()).angryNum > 5) || (phone && laughter > 5))
                clickIfShown("Canvas/Buttons/Drawing");
            else if (!computer && !phone && state::day(engine()).StressNum > 4 &&
                     state::day(engine()).angryNum < 3)
                clickIfShown("Canvas/Buttons/Computer");
            else if (!computer && !phone && state::day(engine()).StressNum > 4 && laughter < 3)
                clickIfShown("Canvas/Buttons/Phone");
        }
        touchIfShown("Room/FatherDance");
        if (bot_.range(0, 8) == 0) touchIfShown("Room/World/Mosquito");
        if (state::day(engine()).hungryNum < 9 && bot_.range(0, 8) == 0)
            touchIfShown("Room/World/Snack");
        if (bot_.range(0, 20) == 0)
            clickIfShown(state::day(engine()).hungryNum <= 5 ? "Canvas/MealPrompt/Yes"
                                                             : "Canvas/MealPrompt/No");
    }

    void act() {
        bool touch = bot_.range(0, 10) < 3;
        auto& pool = touch ? touchables_ : buttons_;
        shown_.clear();
        for (auto& r : pool)
            if (core::Object* o = r.get(); o && o->shown()) shown_.push_back(o);
        if (shown_.empty()) return;
        core::Object* pick =
            shown_[static_cast<std::size_t>(bot_.range(0, static_cast<int>(shown_.size())))];
        if (touch) {
            engine().queueTouch(*pick);
        } else {
            if (leavesTheDay(*pick) && bot_.range(0, 400) != 0) return;
            // The wary player never naps (waking up takes longer than a door takes to open) and
            // plays nothing while someone is at the door or in the room.
            if (wary_ && (pick->name() == "Sleeping" ||
                          (!state::day(engine()).next && pick->get<PlayingType>() &&
                           pick->get<PlayingType>()->playingType <= Playing::Sleeping)))
                return;
            engine().queueClick(*pick);
        }
    }

    bool check(int day, int stage, int frame) {
        auto where = [&] {
            return "day " + std::to_string(day) + " (stage " + std::to_string(stage) + "), frame " +
                   std::to_string(frame);
        };
        GameManager& gm = *gm_;
        if (lost_ && gm.state() != State::Gameover) {
            ADD_FAILURE() << where() << ": a lost day left Gameover";
            return false;
        }
        if (gm.state() == State::Gameover) lost_ = true;

        // Stress may pass 10 by one step (studying under the buzz, +0.1) before the full bar is
        // read; a fruit takes 2.0 off, which only a studying boy keeps below 0.
        if (state::day(engine()).StressNum > 10.1f + kEps ||
            state::day(engine()).StressNum < -2.0f - kEps) {
            ADD_FAILURE() << where() << ": stress " << state::day(engine()).StressNum;
            return false;
        }
        // The per-frame drain stops below 0, a step fills 0.15 and a full bar ends the rises.
        float laughter = laughing_ ? laughing_->laughingNum : 0.0f;
        for (float level : {state::day(engine()).angryNum, laughter})
            if (level < -0.03f - kEps || level > 10.15f + kEps) {
                ADD_FAILURE() << where() << ": anger " << state::day(engine()).angryNum
                              << ", laughter " << laughter;
                return false;
            }
        // Fullness: at most 11 once the hunger gauge has had its update (a meal or a fruit may
        // pass it until then); a hunger step takes 1.5 from above 0 at most.
        Hungry* hungry = hungry_.get();
        bool shownNow = hungry && hungry->shown();
        bool ranThisFrame = shownNow && hungerShown_;
        hungerShown_ = shownNow;
        if ((ranThisFrame && state::day(engine()).hungryNum > 11.0f + kEps) ||
            state::day(engine()).hungryNum < -1.5f - kEps) {
            ADD_FAILURE() << where() << ": fullness " << state::day(engine()).hungryNum;
            return false;
        }
        for (core::Slider* bar :
             {stress_ ? stress_->Stress.get() : nullptr, hungry ? hungry->hungry.get() : nullptr})
            if (bar && (bar->value() < 0 || bar->value() > 10)) {
                ADD_FAILURE() << where() << ": a bar reads " << bar->value();
                return false;
            }

        Stored& now = now_;
        now.cleared = stored_.cleared;
        readStored(session_.prefs(), now, frame % 60 == 0 || gm.state() == State::Clear);
        for (std::size_t i = 0; i < now.counts.size(); ++i)
            if (now.counts[i] < stored_.counts[i]) {
                ADD_FAILURE() << where() << ": stored count " << kCounts[i].name << " fell from "
                              << stored_.counts[i] << " to " << now.counts[i];
                return false;
            }
        for (std::size_t i = 0; i < now.times.size(); ++i)
            if (now.times[i] < stored_.times[i]) {
                ADD_FAILURE() << where() << ": stored time " << kTimes[i].name << " fell";
                return false;
            }
        for (std::size_t i = 0; i < now.cleared.size(); ++i)
            if (stored_.cleared[i] && !now.cleared[i]) {
                ADD_FAILURE() << where() << ": stage " << i + 1 << " is no longer cleared";
                return false;
            }
        std::swap(stored_, now);

        const auto& ts = timers_;
        for (std::size_t i = 0; i < ts.size(); ++i) {
            if (*ts[i] < lastTimers_[i]) {
                ADD_FAILURE() << where() << ": clock time " << i << " went back from "
                              << lastTimers_[i] << " to " << *ts[i];
                return false;
            }
            lastTimers_[i] = *ts[i];
        }
        return true;
    }

    app::Session session_;
    core::Random bot_;  // the player's own choices, apart from the game's draws
    std::vector<core::ObjectRef> buttons_, touchables_;
    std::vector<core::Object*> shown_;
    core::Ref<Laughing> laughing_;
    core::Ref<Hungry> hungry_;
    core::Ref<StressUI> stress_;
    GameManager* gm_ = nullptr;
    bool lost_ = false;
    bool wary_ = false;
    bool hungerShown_ = false;
    Stored stored_, now_;
    const std::vector<float*> timers_ = timers(session_.engine());
    std::vector<float> lastTimers_;
};

TEST(SoakStoryDays, SeededDaysOfRandomPlayKeepEveryPromiseOfTheDay) {
    const int days = soakDays();
    Soak soak;
    auto began = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    int outcomes[5] = {};
    for (int d = 0; d < days; ++d) {
        std::int64_t before = soak.engine().frameCount();
        Outcome o = soak.day(d);
        ASSERT_NE(o, Outcome::Broken);
        ++outcomes[static_cast<int>(o)];
        frames += soak.engine().frameCount() - before;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "[ soak     ] %d days (%d lost, %d cleared, %d left by a button, %d still going), "
        "%lld frames in %.2f s: %.1f days per second\n",
        days, outcomes[0], outcomes[1], outcomes[2], outcomes[3], static_cast<long long>(frames),
        seconds, days / (seconds > 0 ? seconds : 1e-9));
}

}  // namespace
