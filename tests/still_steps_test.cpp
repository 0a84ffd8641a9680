// What a front end may leave to itself while the game sleeps, on the real screens: the loops
// the animations list are what they then do, step for step, and the steps the engine calls
// still change nothing else anyone sees; a day, input or a scene to load leaves none still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session/session.h"
#include "core/engine.h"
#include "core/loop_track.h"
#include "core/object.h"
#include "core/registry.h"
#include "game/game_manager.h"
#include "rules/stage_numbers.h"
#include "state/game_state.h"
#include "systems/time_system.h"
#include "tests/game_session.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

app::SessionOptions options() {
    app::SessionOptions o = testing_support::gameSessionOptions();
    o.language = "en";
    o.step = kStep;
    return o;
}

std::vector<core::LoopTrack> loops(core::Engine& engine) {
    std::vector<core::LoopTrack> found;
    engine.visitShown([&](core::Object& o) {
        for (const auto& c : o.components()) {
            core::LoopTrack t;
            if (c->shown() && c->loop(t)) found.push_back(t);
        }
        return true;
    });
    return found;
}

core::Vec2 lookOf(const core::LoopTrack& t) {
    if (t.kind == core::LoopTrack::Kind::LabelAlpha) {
        float a = t.target->label()->color.a;
        return {a < 0 ? 0 : (a > 1 ? 1 : a), 0};
    }
    core::Vec3 p = t.target->absolutePosition();
    return {p.x, p.y};
}

// Whether the object moves with a loop's target (a bob carries the children along).
bool moves(const core::Object& o, const std::vector<core::LoopTrack>& tracks) {
    for (const core::Object* p = &o; p; p = p->parent())
        for (const auto& t : tracks)
            if (t.target == p && t.kind == core::LoopTrack::Kind::Position) return true;
    return false;
}

bool blinks(const core::Object& o, const std::vector<core::LoopTrack>& tracks) {
    for (const auto& t : tracks)
        if (t.target == &o && t.kind == core::LoopTrack::Kind::LabelAlpha) return true;
    return false;
}

// Everything a picture of the screen shows, but for what the loops change.
std::string picture(core::Engine& engine, const std::vector<core::LoopTrack>& tracks) {
    std::string s;
    engine.visitShown([&](core::Object& o) {
        if (moves(o, tracks)) return true;
        core::Rect r = o.screenRect();
        s += o.name() + ' ' + std::to_string(r.x) + ',' + std::to_string(r.y) + ',' +
             std::to_string(r.w) + ',' + std::to_string(r.h);
        if (const core::TextLabel* l = o.label()) {
            s += " '" + l->text + "' " + std::to_string(l->color.r) + std::to_string(l->color.g);
            if (!blinks(o, tracks)) s += std::to_string(l->color.a);
        }
        if (const core::Image* i = o.image())
            s += ' ' + i->sprite + ' ' + std::to_string(i->color.a);
        s += '\n';
        return true;
    });
    return s;
}

TEST(StillSteps, TheScreensLoopsAreWhatTheyDoStepForStep) {
    struct Case {
        const char* scene;
        std::size_t loops;  // the title's blink and bob, the credits' bob, the endless note's
    };
    const Case cases[] = {{"Main", 2}, {"Credit", 1}, {"StageSelect", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        app::Session s(options());
        s.engine().loadSceneNow(c.scene);
        // Past the first frames, which start from states the loops never come back to.
        for (int i = 0; i < 3; ++i)
            s.step();
        std::vector<core::LoopTrack> tracks = loops(s.engine());
        ASSERT_EQ(tracks.size(), c.loops);
        for (int i = 0; i < 300; ++i) {
            s.step();
            for (const auto& t : tracks) {
                const core::Vec2 want = t.values[static_cast<std::size_t>(i + 1) % t.values.size()];
                const core::Vec2 got = lookOf(t);
                ASSERT_EQ(got.x, want.x) << t.target->name() << " step " << i;
                ASSERT_EQ(got.y, want.y) << t.target->name() << " step " << i;
            }
        }
        // Both restart on the first frame past two seconds: 121 frames at 60 a second.
        for (const auto& t : tracks)
            EXPECT_EQ(t.values.size(), 121u) << t.target->name();
    }
}

TEST(StillSteps, TheMenusAreStillButForTheirLoopsUntilSomethingIsDue) {
    struct Case {
        const char* scene;
        int most;  // the longest stretch: the title's clock ticks every second
    };
    const Case cases[] = {
        {"Main", 59}, {"StageSelect", 600}, {"Option", 600}, {"Credit", 600}, {"Challenge", 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        app::Session s(options());
        core::Engine& e = s.engine();
        e.loadSceneNow(c.scene);
        for (int i = 0; i < 5; ++i)
            s.step();
        std::vector<core::LoopTrack> tracks = loops(e);
        for (int round = 0; round < 3; ++round) {
            int still = e.stillSteps(kStep, 600);
            ASSERT_GT(still, 0);
            ASSERT_LE(still, c.most);
            const std::string before = picture(e, tracks);
            for (int i = 0; i < still; ++i)
                s.step();
            EXPECT_EQ(picture(e, tracks), before) << "after " << still << " still steps";
            // Past what fell due, the next stretch begins.
            for (int i = 0; i < 2; ++i)
                s.step();
        }
    }
}

// What changes the challenge screen wakes it: a press turns the page or the tab (the clear
// list lays out its first page when first shown), and the service's answer to a sign-in
// rewrites the sign-in label, though no input came. Each changes the picture, and the screen
// sleeps again once it has.
TEST(StillSteps, TheChallengeScreenWakesForWhatChangesItAndSleepsAgain) {
    struct Case {
        const char* name;
        void (*poke)(app::Session&);
    };
    const Case cases[] = {
        {"the next page",
         [](app::Session& s) { s.engine().queueClick(*s.engine().findPath("Canvas/Pager/Next")); }},
        {"the clear tab",
         [](app::Session& s) { s.engine().queueClick(*s.engine().findPath("Canvas/Tabs/Clear")); }},
        {"a sign-in answered",
         [](app::Session& s) {
             s.services().signIn([](bool) {});
             s.services().typeText("Mina\n");
             s.services().pump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::Session s(options());
        core::Engine& e = s.engine();
        s.prefs().setString("Stage1Clear", "Clear");  // something in the clear list
        e.loadSceneNow("Challenge");
        for (int i = 0; i < 5; ++i)
            s.step();
        ASSERT_GT(e.stillSteps(kStep, 600), 0);
        const std::string before = picture(e, {});
        c.poke(s);
        EXPECT_EQ(e.stillSteps(kStep, 600), 0);
        int steps = 0;
        do {
            s.step();
        } while (e.stillSteps(kStep, 600) == 0 && ++steps < 60);
        EXPECT_LT(steps, 60) << "the screen never sleeps again";
        EXPECT_NE(picture(e, {}), before);
    }
}

TEST(StillSteps, NoneWithInputOrASceneWaitingOrADayUnderWay) {
    struct Case {
        const char* name;
        const char* scene;
        void (*poke)(core::Engine&);
    };
    const Case cases[] = {
        {"a press", "Main",
         [](core::Engine& e) { e.queueClick(*e.findPath("Canvas/Menu/Credit")); }},
        {"a key", "Main", [](core::Engine& e) { e.queueKey(core::Key::Escape); }},
        {"a scene to load", "Main", [](core::Engine& e) { e.loadScene("Credit"); }},
        {"a day", "InGame", [](core::Engine&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::Session s(options());
        s.engine().loadSceneNow(c.scene);
        for (int i = 0; i < 5; ++i)
            s.step();
        c.poke(s.engine());
        EXPECT_EQ(s.engine().stillSteps(kStep, 600), 0);
    }
}

// The shown components that are not still (with those that have no frame update at all), for
// a failure's message.
std::string awake(core::Engine& engine) {
    std::string names;
    engine.visitShown([&](core::Object& o) {
        core::LoopTrack t;
        for (const auto& c : o.components())
            if (c->shown() && !c->still() && !c->loop(t))
                names += ' ' + (c->type() ? c->type()->name : std::string("?"));
        return true;
    });
    return names;
}

// The ends of a day, each reached as a player meets it: the stress bar filled (in a story day,
// with the boy overfull, and in the endless day), and the clock reaching 24:00.
struct DayEnd {
    const char* name;
    int stage;
    void (*end)(app::Session&);
    const char* panel;
    const char* press;  // a button on the panel, and the scene it leads to
    const char* leadsTo;
};

void fillStress(app::Session& s) {
    state::day(s.engine()).StressNum = 100;
}

const DayEnd kDayEnds[] = {
    {"a lost day", 1, fillStress, "Canvas/GameOver", "Canvas/GameOver/Leave", "StageSelect"},
    {"a lost day, the boy overfull", 2,
     [](app::Session& s) {
         state::day(s.engine()).hungryNum = 12;
         s.step();
         fillStress(s);
     },
     "Canvas/GameOver", "Canvas/GameOver/Retry", "InGame"},
    {"a lost day with a meal due", 1,
     [](app::Session& s) {
         // Noon's meal fell due with the family at the door, and they caught him.
         state::day(s.engine()).mealTime = true;
         state::day(s.engine()).next = false;
         game::GameManager::instance(s.engine())->setGameover();
     },
     "Canvas/GameOver", "Canvas/GameOver/Leave", "StageSelect"},
    {"the endless day's end", rules::kEndlessStage, fillStress, "Canvas/Score",
     "Canvas/GameOver/Retry", "InGame"},
    {"a cleared day", 1,
     [](app::Session& s) {
         // The clock itself strikes 24:00, one game step on.
         s.engine().findFirst<systems::TimeSystem>()->timeHour = 23;
         state::day(s.engine()).timeMinute = 5;
     },
     "Canvas/ClearPanel", "Canvas/ClearPanel/NextStage", "InGame"},
};

core::Engine& openDay(app::Session& s, int stage) {
    state::session(s.engine()).stageDifficulty = stage;
    s.engine().loadSceneNow("InGame");
    for (int i = 0; i < 5; ++i)
        s.step();
    return s.engine();
}

// Past the end's own frames: its sounds started, what the day still had under way run out.
void reachPanel(app::Session& s, const DayEnd& c) {
    c.end(s);
    for (int i = 0; i < 600 && !s.engine().findPath(c.panel)->shown(); ++i)
        s.step();
    ASSERT_TRUE(s.engine().findPath(c.panel)->shown());
    for (int i = 0; i < 180; ++i)
        s.step();
}

TEST(StillSteps, TheEndOfDayPanelSleepsWithNothingOnItChanging) {
    for (const DayEnd& c : kDayEnds) {
        SCOPED_TRACE(c.name);
        app::Session s(options());
        core::Engine& e = openDay(s, c.stage);
        reachPanel(s, c);
        // What the day left running (a food coma) wakes the panel when it ends (on the step it
        // falls due), and changes nothing on it either; then nothing is left to come.
        const std::string before = picture(e, {});
        int still = 0, wakes = 0;
        for (int steps = 0; steps < 1800; ++wakes) {
            still = e.stillSteps(kStep, 600);
            for (int i = 0; i <= still; ++i, ++steps) {
                s.step();
                ASSERT_EQ(picture(e, {}), before) << "wake " << wakes << " step " << i;
            }
        }
        EXPECT_LE(wakes, 6) << "not still:" << awake(e);
        EXPECT_EQ(still, 600);
    }
}

// A day's frames go on until its end: only then does the panel sleep.
TEST(StillSteps, NoneWhileTheDayRunsUpToItsEnd) {
    for (const DayEnd& c : kDayEnds) {
        SCOPED_TRACE(c.name);
        app::Session s(options());
        core::Engine& e = openDay(s, c.stage);
        c.end(s);
        EXPECT_EQ(e.stillSteps(kStep, 600), 0) << "awake:" << awake(e);
    }
}

// Asleep or not, the panel answers a press the frame it comes.
TEST(StillSteps, APressOnTheSleepingPanelStillAnswers) {
    for (const DayEnd& c : kDayEnds) {
        SCOPED_TRACE(c.name);
        app::Session s(options());
        core::Engine& e = openDay(s, c.stage);
        reachPanel(s, c);
        ASSERT_GT(e.stillSteps(kStep, 600), 0);
        e.queueClick(*e.findPath(c.press));
        EXPECT_EQ(e.stillSteps(kStep, 600), 0);
        for (int i = 0; i < 3 && e.sceneName() != c.leadsTo; ++i)
            s.step();
        s.step();
        EXPECT_EQ(e.sceneName(), c.leadsTo);
        if (std::string(c.leadsTo) == "InGame") {
            const game::GameManager* gm = game::GameManager::instance(e);
            ASSERT_NE(gm, nullptr);
            EXPECT_NE(gm->state(), game::State::Gameover);
            EXPECT_FALSE(e.findPath(c.panel)->shown());
        }
    }
}

}  // namespace
