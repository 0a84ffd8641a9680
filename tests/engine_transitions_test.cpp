// The frame keeps its lists of who starts and updates, and every object's shown state, between
// frames: these tests change the tree in every way a game does and check that the next frames
// call exactly what a fresh look at the tree would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine_fixture.h"

namespace {

using testing_support::EngineFixture;
using Journal = std::vector<std::string>;

struct Noter : core::Component {
    Journal* journal = nullptr;
    std::string tag;
    std::function<void()> onUpdate;
    void note(const char* what) { journal->push_back(tag + "." + what); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (onUpdate) onUpdate();
    }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

Noter& noter(core::Object& o, Journal& j, std::string tag) {
    auto& n = o.add<Noter>();
    n.journal = &j;
    n.tag = std::move(tag);
    return n;
}

// Whether an object is shown, worked out the long way.
bool shownByClimbing(const core::Object& o) {
    for (const core::Object* p = &o; p; p = p->parent())
        if (!p->activeSelf()) return false;
    return !o.destroyed();
}

TEST(EngineTransitions, ShownStateFollowsEveryShowHideAndMove) {
    EngineFixture f;
    auto& a = f.engine->createObject("A");
    auto& b = f.engine->createObject("B", &a);
    auto& c = f.engine->createObject("C", &b);
    auto& d = f.engine->createObject("D");
    auto& e = f.engine->createObject("E", &d);
    std::vector<core::Object*> all{&a, &b, &c, &d, &e};
    f.engine->activateNewObjects();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"hide the middle", [&] { b.setActive(false); }},
        {"hide the top too", [&] { a.setActive(false); }},
        {"show the middle under the hidden top", [&] { b.setActive(true); }},
        {"move the leaf out to the roots", [&] { c.setParent(nullptr); }},
        {"hide another root", [&] { d.setActive(false); }},
        {"move the leaf into the hidden root", [&] { c.setParent(&d); }},
        {"move the whole middle below the leaf", [&] { b.setParent(&c); }},
        {"show the root that now holds everything", [&] { d.setActive(true); }},
        {"hide the leaf itself", [&] { c.setActive(false); }},
        {"keep a hidden branch across loads", [&] { f.engine->keepAcrossLoads(c); }},
        {"show the kept branch", [&] { c.setActive(true); }},
        {"show the first root again", [&] { a.setActive(true); }},
    };
    for (const Case& k : cases) {
        k.change();
        for (core::Object* o : all)
            EXPECT_EQ(o->activeInHierarchy(), shownByClimbing(*o)) << k.what << ": " << o->name();
    }
}

TEST(EngineTransitions, MovesBetweenShownAndHiddenParentsDisableEnableAndReorderTheUpdates) {
    Journal j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& first = f.engine->createObject("First");
    auto& hidden = f.engine->createObject("Hidden");
    auto& last = f.engine->createObject("Last");
    auto& mover = f.engine->createObject("Mover", &first);
    hidden.setActive(false);
    noter(first, j, "first");
    noter(last, j, "last");
    noter(mover, j, "mover");
    f.engine->activateNewObjects();
    f.step();
    j.clear();
    mover.setParent(&hidden);
    f.step();
    EXPECT_EQ(j, (Journal{"mover.disable", "first.update", "last.update"}));
    j.clear();
    // Out of the hidden parent to the end of the scene: shown again, updated last, not restarted.
    mover.setParent(nullptr);
    f.step();
    EXPECT_EQ(j, (Journal{"mover.enable", "first.update", "last.update", "mover.update"}));
    j.clear();
    // A move between two shown places changes only the order.
    mover.setParent(&first);
    f.step();
    EXPECT_EQ(j, (Journal{"first.update", "mover.update", "last.update"}));
}

TEST(EngineTransitions, DestroyedDuringTheUpdatePassIsUpdatedThisFrameAndGoneAtItsEnd) {
    Journal j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& killer = f.engine->createObject("Killer");
    auto& victim = f.engine->createObject("Victim");
    auto& child = f.engine->createObject("Child", &victim);
    auto& k = noter(killer, j, "killer");
    noter(victim, j, "victim");
    noter(child, j, "child");
    f.engine->activateNewObjects();
    f.step();
    j.clear();
    k.onUpdate = [&] { f.engine->destroy(victim); };
    f.step();
    EXPECT_EQ(j, (Journal{"killer.update", "victim.update", "child.update", "victim.disable",
                          "child.disable", "victim.destroy", "child.destroy"}));
    j.clear();
    k.onUpdate = nullptr;
    f.step();
    EXPECT_EQ(j, (Journal{"killer.update"}));
}

TEST(EngineTransitions, ShownAgainDuringThePassBeforeItsTurnStillUpdates) {
    Journal j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& a = f.engine->createObject("A");
    auto& b = f.engine->createObject("B");
    auto& na = noter(a, j, "a");
    noter(b, j, "b");
    f.engine->activateNewObjects();
    f.step();
    j.clear();
    na.onUpdate = [&] {
        b.setActive(false);
        b.setActive(true);
    };
    f.step();
    EXPECT_EQ(j, (Journal{"a.update", "b.disable", "b.enable", "b.update"}));
}

TEST(EngineTransitions, ComponentAddedInPlayStartsOnTheNextFrameAfterTheOthersUpdate) {
    Journal j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& o = f.engine->createObject("O");
    auto& first = noter(o, j, "first");
    f.engine->activateNewObjects();
    f.step();
    j.clear();
    first.onUpdate = [&] {
        noter(o, j, "late");
        f.engine->activateNewObjects();
    };
    f.step();
    EXPECT_EQ(j, (Journal{"first.update", "late.enable"}));
    j.clear();
    first.onUpdate = nullptr;
    f.step();
    EXPECT_EQ(j, (Journal{"late.start", "first.update", "late.update"}));
}

// Update counters of three kinds: one that updates, one that does not, and one that inherits an
// update from a base of its own.
struct Updating : core::Component {
    int updates = 0;
    void update() override { ++updates; }
};
struct Idle : core::Component {
    int starts = 0;
    void start() override { ++starts; }
};
struct InheritsUpdate : Updating {
    void start() override {}
};

TEST(EngineTransitions, OnlyTypesThatUpdateAreCalledEveryFrame) {
    EXPECT_TRUE(core::overridesUpdate<Updating>());
    EXPECT_FALSE(core::overridesUpdate<Idle>());
    EXPECT_TRUE(core::overridesUpdate<InheritsUpdate>());
    EngineFixture f;
    auto& o = f.engine->createObject("O");
    auto& u = o.add<Updating>();
    auto& idle = o.add<Idle>();
    auto& inherits = o.add<InheritsUpdate>();
    // Made without the registry or add<C>: not known to be idle, so it is called.
    o.add(std::make_unique<Idle>());
    f.engine->activateNewObjects();
    for (int i = 0; i < 3; ++i)
        f.step();
    EXPECT_EQ(f.engine->updatingComponents(), 3u);
    EXPECT_EQ(u.updates, 3);
    EXPECT_EQ(inherits.updates, 3);
    EXPECT_EQ(idle.starts, 1);  // idle types still start
}

struct Sleeper : core::Component {
    Journal* journal = nullptr;
    std::string tag;
    float delay = 1.0f;
    std::function<void()> onWake;
    void start() override { startRoutine(run()); }
    core::Routine run() {
        co_await wait(delay);
        journal->push_back(tag);
        if (onWake) onWake();
    }
};

TEST(EngineTransitions, EndingSomeWaitsLeavesTheOthersOnTimeAndOldestFirst) {
    Journal j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    // 200 sleepers in two groups; hiding one group ends more waits than the engine carries
    // before it sweeps them out.
    auto& kept = f.engine->createObject("Kept");
    auto& ended = f.engine->createObject("Ended");
    std::vector<Sleeper*> sleepers;
    for (int i = 0; i < 200; ++i) {
        auto& s = f.engine->createObject("S", i % 4 == 0 ? &kept : &ended).add<Sleeper>();
        s.journal = &j;
        s.tag = std::to_string(i);
        s.delay = 1.0f + static_cast<float>(i % 3) * 0.1f;  // due at 1.1, 1.2 and 1.3
        sleepers.push_back(&s);
    }
    f.engine->activateNewObjects();
    f.step(0.1);
    EXPECT_EQ(f.engine->waitingRoutines(), 200u);
    ended.setActive(false);
    EXPECT_EQ(f.engine->waitingRoutines(), 50u);
    f.step(1.05);  // t = 1.15
    Journal expected;
    for (int i = 0; i < 200; i += 4)
        if (i % 3 == 0) expected.push_back(std::to_string(i));
    EXPECT_EQ(j, expected);
    j.clear();
    f.step(0.5);  // t = 1.65: the rest of the kept group at once, in the order they began
    expected.clear();
    for (int i = 0; i < 200; i += 4)
        if (i % 3 != 0) expected.push_back(std::to_string(i));
    EXPECT_EQ(j, expected);
    EXPECT_EQ(f.engine->waitingRoutines(), 0u);
}

TEST(EngineTransitions, ARoutineThatHidesAnotherDueInTheSameFrameEndsIt) {
    Journal j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& a = f.engine->createObject("A");
    auto& b = f.engine->createObject("B");
    auto& c = f.engine->createObject("C");
    auto& sa = a.add<Sleeper>();
    auto& sb = b.add<Sleeper>();
    auto& sc = c.add<Sleeper>();
    for (auto* s : {&sa, &sb, &sc})
        s->journal = &j;
    sa.tag = "a";
    sb.tag = "b";
    sc.tag = "c";
    sa.onWake = [&] { b.setActive(false); };
    f.engine->activateNewObjects();
    f.step(0.1);
    f.step(1.0);
    EXPECT_EQ(j, (Journal{"a", "c"}));
    EXPECT_EQ(sb.runningRoutines(), 0);
    EXPECT_EQ(f.engine->waitingRoutines(), 0u);
    // Shown again, it starts nothing by itself and the engine waits for nothing.
    b.setActive(true);
    f.step(2.0);
    EXPECT_EQ(j, (Journal{"a", "c"}));
}

}  // namespace
