// The engine's calls into components: order, timing and what hiding does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine_fixture.h"

namespace {

using testing_support::EngineFixture;

// Records every call it receives into a shared journal.
struct Recorder : core::Component {
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    std::function<void(Recorder&)> onUpdate;
    void note(const char* what) {
        if (journal) journal->push_back(tag + "." + what);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onTouch() override { note("touch"); }
};

Recorder& addRecorder(core::Object& o, std::vector<std::string>& j, std::string tag) {
    auto& r = o.add<Recorder>();
    r.journal = &j;
    r.tag = std::move(tag);
    return r;
}

TEST(EngineLifecycle, AwakeAndEnableInSceneOrderThenStartBeforeFirstUpdate) {
    std::vector<std::string> j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& a = f.engine->createObject("A");
    auto& b = f.engine->createObject("B", &a);
    auto& hidden = f.engine->createObject("Hidden");
    hidden.setActive(false);
    addRecorder(a, j, "a");
    addRecorder(b, j, "b");
    addRecorder(hidden, j, "h");
    f.engine->activateNewObjects();
    EXPECT_EQ(j, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
    j.clear();
    f.step();
    EXPECT_EQ(j, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update"}));
    j.clear();
    // A component on a hidden object wakes when its object is first shown, and only once.
    hidden.setActive(true);
    hidden.setActive(false);
    hidden.setActive(true);
    EXPECT_EQ(j, (std::vector<std::string>{"h.awake", "h.enable", "h.disable", "h.enable"}));
}

TEST(EngineLifecycle, HiddenEarlierInThePassGetsNoUpdateShownDuringItStartsNextFrame) {
    std::vector<std::string> j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& first = f.engine->createObject("First");
    auto& second = f.engine->createObject("Second");
    auto& third = f.engine->createObject("Third");
    third.setActive(false);
    auto& r1 = addRecorder(first, j, "1");
    addRecorder(second, j, "2");
    addRecorder(third, j, "3");
    f.engine->activateNewObjects();
    f.step();
    j.clear();
    r1.onUpdate = [&](Recorder&) {
        second.setActive(false);
        third.setActive(true);
    };
    f.step();
    EXPECT_EQ(j, (std::vector<std::string>{"1.update", "2.disable", "3.awake", "3.enable"}));
    j.clear();
    r1.onUpdate = nullptr;
    f.step();
    EXPECT_EQ(j, (std::vector<std::string>{"3.start", "1.update", "3.update"}));
}

struct Waiter : core::Component {
    std::vector<std::string>* journal = nullptr;
    std::vector<float> stepTimes;
    float seconds = 1.0f;
    void start() override { startRoutine(run()); }
    void update() override {
        if (journal) journal->push_back("update@" + std::to_string(engine().frameCount()));
    }
    core::Routine run() {
        stepTimes.push_back(engine().time());
        co_await wait(seconds);
        stepTimes.push_back(engine().time());
        if (journal) journal->push_back("resumed@" + std::to_string(engine().frameCount()));
    }
};

TEST(EngineRoutines, FirstStepAtOnceResumeAfterUpdatesOfFirstFrameAtOrPastTheWait) {
    std::vector<std::string> j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& o = f.engine->createObject("W");
    auto& w = o.add<Waiter>();
    w.journal = &j;
    w.seconds = 0.5f;
    f.engine->activateNewObjects();
    f.step(0.1);  // frame 1, t = 0.1: start runs the routine up to its wait
    ASSERT_EQ(w.stepTimes.size(), 1u);
    EXPECT_FLOAT_EQ(w.stepTimes[0], 0.1f);
    for (int i = 0; i < 4; ++i)
        f.step(0.1);  // t = 0.5: not yet (due at 0.6)
    EXPECT_EQ(w.stepTimes.size(), 1u);
    j.clear();
    f.step(0.1);  // t = 0.6
    ASSERT_EQ(w.stepTimes.size(), 2u);
    EXPECT_FLOAT_EQ(w.stepTimes[1], 0.6f);
    EXPECT_EQ(j, (std::vector<std::string>{"update@6", "resumed@6"}));
    EXPECT_EQ(w.runningRoutines(), 0);
}

TEST(EngineRoutines, HidingEndsTheRoutinesOfEveryComponentBelowForGood) {
    EngineFixture f;
    auto& top = f.engine->createObject("Top");
    auto& mid = f.engine->createObject("Mid", &top);
    auto& leaf = f.engine->createObject("Leaf", &mid);
    auto& a = mid.add<Waiter>();
    auto& b = leaf.add<Waiter>();
    f.engine->activateNewObjects();
    f.step(0.1);
    EXPECT_EQ(f.engine->waitingRoutines(), 2u);
    top.setActive(false);
    EXPECT_EQ(f.engine->waitingRoutines(), 0u);
    EXPECT_EQ(a.runningRoutines() + b.runningRoutines(), 0);
    top.setActive(true);
    for (int i = 0; i < 30; ++i)
        f.step(0.1);
    // Ended, not paused: the first step never runs again and the second never comes.
    EXPECT_EQ(a.stepTimes.size(), 1u);
    EXPECT_EQ(b.stepTimes.size(), 1u);
}

// A routine that hides its own object in the middle of a step finishes that step and no more.
struct SelfHider : core::Component {
    int steps = 0;
    void start() override { startRoutine(run()); }
    core::Routine run() {
        ++steps;
        co_await wait(0.1f);
        ++steps;
        object().setActive(false);
        ++steps;
        co_await wait(0.1f);
        ++steps;
    }
};

TEST(EngineRoutines, RoutineThatHidesItsOwnObjectStopsAtItsNextWait) {
    EngineFixture f;
    auto& o = f.engine->createObject("S");
    auto& s = o.add<SelfHider>();
    f.engine->activateNewObjects();
    for (int i = 0; i < 20; ++i)
        f.step(0.1);
    EXPECT_EQ(s.steps, 3);
    EXPECT_EQ(f.engine->waitingRoutines(), 0u);
}

TEST(EngineRoutines, OldestWaitResumesFirst) {
    std::vector<std::string> order;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    struct Tagged : core::Component {
        std::vector<std::string>* order = nullptr;
        std::string tag;
        float delay = 0;
        core::Routine run() {
            co_await wait(delay);
            order->push_back(tag);
        }
    };
    auto& o = f.engine->createObject("T");
    auto& late = o.add<Tagged>();
    auto& early = o.add<Tagged>();
    f.engine->activateNewObjects();
    late.order = early.order = &order;
    late.tag = "first-started";
    early.tag = "second-started";
    late.delay = 0.3f;
    early.delay = 0.1f;
    late.startRoutine(late.run());
    early.startRoutine(early.run());
    f.step(0.5);  // both due in the same frame
    EXPECT_EQ(order, (std::vector<std::string>{"first-started", "second-started"}));
}

TEST(EngineRoutines, SteadyRoutinesReuseFramesFromThePool) {
    EngineFixture f;
    struct Repeater : core::Component {
        core::Routine once() { co_await wait(0.05f); }
        void update() override { startRoutine(once()); }
    };
    auto& o = f.engine->createObject("R");
    o.add<Repeater>();
    f.engine->activateNewObjects();
    for (int i = 0; i < 10; ++i)
        f.step(0.1);
    std::size_t warm = f.engine->framePool().heapAllocations();
    for (int i = 0; i < 200; ++i)
        f.step(0.1);
    EXPECT_EQ(f.engine->framePool().heapAllocations(), warm);
}

TEST(EngineRefs, ReferenceToDestroyedObjectReadsEmpty) {
    EngineFixture f;
    auto& o = f.engine->createObject("Doomed");
    core::ObjectRef ref(&o);
    core::Ref<core::Component> cref(&o.add<Recorder>());
    f.engine->activateNewObjects();
    EXPECT_EQ(ref.get(), &o);
    f.engine->destroy(o);
    EXPECT_TRUE(ref);  // destruction waits for the end of the frame
    f.step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_TRUE(ref.dangling());
}

TEST(EngineInput, ClicksAndTouchesReachOnlyShownObjectsButtonsBeforeWorldObjects) {
    std::vector<std::string> j;  // outlives the engine, which reports to it while closing
    EngineFixture f;
    auto& world = f.engine->createObject("Thing");
    world.space = core::Space::World;
    world.size = {200, 200};  // at the world origin: the screen centre
    world.addTouch();
    addRecorder(world, j, "thing");
    auto& button = f.engine->createObject("Button");
    button.position = {960, 540, 0};
    button.size = {100, 100};
    int clicks = 0;
    button.addButton().onClick.push_back({[&] { ++clicks; }, "test"});
    f.engine->activateNewObjects();
    f.step();
    j.clear();
    EXPECT_EQ(f.engine->pointerAt({960, 540}), &button);
    EXPECT_EQ(f.engine->pointerAt({1040, 540}), &world);  // outside the button, inside the thing
    f.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "thing.touch"), 1);
    button.setActive(false);
    f.engine->queueClick(button);
    f.step();
    EXPECT_EQ(clicks, 1);
}

TEST(EngineInput, APictureOnTopShieldsWhatIsBelowButAnIconCountsForItsButton) {
    EngineFixture f;
    int clicks = 0;
    auto& button = f.engine->createObject("Button");
    button.position = {500, 500, 0};
    button.size = {200, 200};
    button.addButton().onClick.push_back({[&] { ++clicks; }, "test"});
    auto& icon = f.engine->createObject("Icon", &button);
    icon.size = {100, 100};
    icon.addImage();
    auto& dim = f.engine->createObject("Dim");
    dim.position = {960, 540, 0};
    dim.size = {1920, 1080};
    dim.addImage();
    dim.setActive(false);
    f.engine->activateNewObjects();
    EXPECT_EQ(f.engine->pointerAt({500, 500}), &button);  // on the icon
    EXPECT_EQ(f.engine->pointerAt({590, 590}), &button);  // on the button around it
    dim.setActive(true);
    EXPECT_EQ(f.engine->pointerAt({500, 500}), nullptr);
    f.step();
    EXPECT_EQ(clicks, 2);
}

TEST(EngineInput, KeyDownHoldsForExactlyOneFrame) {
    EngineFixture f;
    f.engine->queueKey(core::Key::S);
    EXPECT_FALSE(f.engine->keyDown(core::Key::S));
    f.step();
    EXPECT_TRUE(f.engine->keyDown(core::Key::S));
    f.step();
    EXPECT_FALSE(f.engine->keyDown(core::Key::S));
}

TEST(EngineClock, FixedStepsSumWithoutDrift) {
    EngineFixture f;
    for (int i = 0; i < 60 * 60 * 15; ++i)
        f.step(1.0 / 60.0);  // a quarter of an hour
    EXPECT_NEAR(f.engine->preciseTime(), 900.0, 1e-6);
    EXPECT_FLOAT_EQ(f.engine->time(), 900.0f);
}

TEST(Random, IntRangeExcludesUpperEndAndRealRangeReachesBoth) {
    core::Random r(7);
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 4000; ++i) {
        int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++seen[static_cast<std::size_t>(v)];
    }
    EXPECT_GT(seen[0], 1000);
    EXPECT_GT(seen[2], 1000);
    EXPECT_EQ(seen[3], 0);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(0, 1), 0);
    // Both ends of a real range are reachable: the generator's extreme outputs map onto them.
    EXPECT_EQ(core::Random::realFromBits(0, 8.0f, 15.0f), 8.0f);
    EXPECT_EQ(core::Random::realFromBits(0xffffffffu, 8.0f, 15.0f), 15.0f);
    EXPECT_EQ(core::Random::realFromBits(0xffffffffu, -7.0f, 1.0f), 1.0f);
    for (int i = 0; i < 10000; ++i) {
        float v = r.range(-4.0f, 2.0f);
        ASSERT_GE(v, -4.0f);
        ASSERT_LE(v, 2.0f);
    }
    core::Random a(99), b(99);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

}  // namespace

// ---- destroying a scene: the calls in scene order, and the references dropped

namespace destroying {

std::vector<std::string>* journal = nullptr;

struct Journal : core::Component {
    std::string tag;
    void note(const char* what) {
        if (journal) journal->push_back(tag + what);
    }
    void onDisable() override { note(".disable"); }
    void onDestroy() override { note(".destroy"); }
};

struct Holder : core::Component {
    core::ObjectRef target;
    core::PartRef<core::TextLabel> caption;
    std::vector<core::ObjectRef> items;
    core::Clip sound;
    inline static Holder* last = nullptr;
    void awake() override { last = this; }
};

// Destroyed after the holder: sees what the engine left in the holder's fields.
struct Checker : core::Component {
    void onDestroy() override {
        Holder* h = Holder::last;
        auto said = [](bool kept) { return kept ? "kept" : "dropped"; };
        journal->push_back(std::string("holder.target ") + said(bool(h->target)));
        journal->push_back(std::string("holder.caption ") + said(bool(h->caption)));
        journal->push_back(std::string("holder.items ") +
                           said(h->items.size() != 2 || h->items[0] || h->items[1]));
        journal->push_back(std::string("holder.sound ") + said(bool(h->sound)));
    }
};

void describe(core::Registry& r) {
    r.add<Journal>("Journal").field("tag", &Journal::tag);
    r.add<Holder>("Holder")
        .field("target", &Holder::target)
        .field("caption", &Holder::caption)
        .field("items", &Holder::items)
        .field("sound", &Holder::sound);
    r.add<Checker>("Checker");
}

TEST(EngineLifecycle, ASceneLoadDestroysTheOldSceneInSceneOrderAndDropsItsReferences) {
    std::vector<std::string> j;
    journal = &j;
    EngineFixture f(describe);
    f.writeFile("sounds/tap.json", R"({"voices": [{"freq": 440, "length": 0.1}]})");
    f.writeScene("Room", R"({"objects": [
      {"name": "Music", "kept": true, "label": {"text": "la"},
       "components": [{"type": "Journal", "tag": "music"}]},
      {"name": "Room", "components": [
         {"type": "Journal", "tag": "room"},
         {"type": "Holder", "target": "Music", "caption": "Music", "items": ["Music", "Music"],
          "sound": "tap"},
         {"type": "Journal", "tag": "room2"}],
       "children": [
         {"name": "Desk", "components": [{"type": "Journal", "tag": "desk"}],
          "children": [{"name": "Lamp", "components": [{"type": "Journal", "tag": "lamp"}]}]},
         {"name": "Closet", "active": false, "components": [{"type": "Journal", "tag": "closet"}]},
         {"name": "Bed", "components": [{"type": "Journal", "tag": "bed"}]}]},
      {"name": "Door", "components": [{"type": "Journal", "tag": "door"}, {"type": "Checker"}]}]})");
    f.writeScene("Empty", R"({"objects": []})");
    f.engine->loadSceneNow("Room");
    f.step();
    ASSERT_TRUE(Holder::last && Holder::last->target && Holder::last->sound);
    f.engine->loadScene("Empty");
    f.step();
    // The closet never woke, so it gets no call; the kept music gets none either.
    EXPECT_EQ(j, (std::vector<std::string>{
                     "room.disable", "room2.disable", "desk.disable", "lamp.disable", "bed.disable",
                     "room.destroy", "room2.destroy", "desk.destroy", "lamp.destroy", "bed.destroy",
                     "door.disable", "door.destroy", "holder.target dropped",
                     "holder.caption dropped", "holder.items dropped", "holder.sound dropped"}));
    EXPECT_NE(f.engine->findShown("Music"), nullptr);
    Holder::last = nullptr;
    journal = nullptr;
}

}  // namespace destroying
