// Scenes as data: loading by name, kept objects, lookups and the loader's fault messages.
#include <gtest/gtest.h>

#include "core/scene_loader.h"
#include "tests/engine_fixture.h"

namespace {

using testing_support::EngineFixture;

enum class Mood : std::int32_t { Calm = 0, Cross = 1 };

struct Holder : core::Component {
    core::ObjectRef target;
    core::PartRef<core::TextLabel> caption;
    core::PartRef<core::Animator> look;
    core::Clip sound;
    std::vector<core::ObjectRef> items;
    Mood mood = Mood::Calm;
    float speed = 1.5f;
    int count = 0;
    bool awakeSeen = false;
    inline static int created = 0;
    inline static int total = 0;
    void awake() override {
        awakeSeen = true;
        ++created;
    }
    void press() { ++count; }
    static void describe(core::Registry& r) {
        r.addEnum<Mood>("Mood", {{"Calm", 0}, {"Cross", 1}});
        r.add<Holder>("Holder")
            .field("target", &Holder::target)
            .field("caption", &Holder::caption)
            .optional()
            .field("look", &Holder::look)
            .optional()
            .field("sound", &Holder::sound)
            .optional()
            .field("items", &Holder::items)
            .optional()
            .field("mood", &Holder::mood)
            .field("speed", &Holder::speed)
            .state("count", &Holder::count)
            .classField("total", &Holder::total)
            .method("press", &Holder::press);
    }
};

struct Marker : core::Component {
    static void describe(core::Registry& r) { r.add<Marker>("Marker"); }
};

void registerAll(core::Registry& r) {
    Holder::describe(r);
    Marker::describe(r);
}

const char* kFirst = R"({
  "objects": [
    {"name": "Music", "kept": true, "components": [{"type": "Marker"}]},
    {"name": "Canvas", "children": [
      {"name": "Caption", "label": {"text": "hi"}},
      {"name": "Hidden", "active": false, "components": [{"type": "Marker"}]},
      {"name": "Btn", "button": {"onClick": ["Holder.press"]},
       "components": [{"type": "Holder", "target": "Canvas/Caption", "caption": "Canvas/Caption",
                       "mood": "Cross", "items": ["Canvas/Caption", "Canvas/Hidden"]}]}
    ]}
  ]
})";

const char* kSecond = R"({"objects": [{"name": "Other", "components": [{"type": "Marker"}]}]})";

TEST(SceneLoading, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsKeptObjects) {
    EngineFixture f(registerAll);
    f.writeScene("First", kFirst);
    f.writeScene("Second", kSecond);
    f.engine->loadSceneNow("First");
    core::Object* btn = f.engine->findPath("Canvas/Btn");
    ASSERT_NE(btn, nullptr);
    auto* h = btn->get<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->awakeSeen);  // woken at load, before any frame
    EXPECT_EQ(h->mood, Mood::Cross);
    EXPECT_EQ(h->items.size(), 2u);
    EXPECT_FLOAT_EQ(h->speed, 1.5f);  // left out: the default stays
    core::Ref<Holder> ref(h);
    f.engine->queueClick(*btn);
    f.step();
    EXPECT_EQ(h->count, 1);

    f.engine->loadScene("Second");
    EXPECT_EQ(f.engine->sceneName(), "First");
    EXPECT_TRUE(ref);  // still there until the frame ends
    f.step();
    EXPECT_EQ(f.engine->sceneName(), "Second");
    EXPECT_FALSE(ref);
    EXPECT_NE(f.engine->findShown("Other"), nullptr);
    EXPECT_NE(f.engine->findShown("Music"), nullptr);  // kept across the load
    EXPECT_EQ(f.engine->findShown("Canvas"), nullptr);
}

TEST(SceneLoading, LookupsSkipHiddenObjectsAndSeeThroughToKeptOnes) {
    EngineFixture f(registerAll);
    f.writeScene("First", kFirst);
    f.writeScene("Second", kSecond);
    f.engine->loadSceneNow("First");
    // Scene order: the loaded scene first, then the kept objects.
    EXPECT_EQ(&f.engine->findFirst<Marker>()->object(), f.engine->findShown("Music"));
    EXPECT_EQ(f.engine->findShown("Hidden"), nullptr);
    EXPECT_NE(f.engine->findPath("Canvas/Hidden"), nullptr);
    f.engine->loadScene("Second");
    f.step();
    f.engine->findShown("Other")->setActive(false);
    EXPECT_EQ(&f.engine->findFirst<Marker>()->object(), f.engine->findShown("Music"));
}

TEST(SceneLoading, ReparentedObjectBecomesTheLastChild) {
    EngineFixture f(registerAll);
    f.writeScene("First", kFirst);
    f.engine->loadSceneNow("First");
    core::Object* canvas = f.engine->findPath("Canvas");
    core::Object* caption = f.engine->findPath("Canvas/Caption");
    caption->setParent(canvas);
    EXPECT_EQ(canvas->child(canvas->childCount() - 1), caption);
    EXPECT_EQ(canvas->child("Caption"), caption);
    EXPECT_EQ(canvas->child(0)->name(), "Hidden");
}

struct FaultCase {
    const char* what;
    std::string scene;
    std::string expected;  // a fragment of the one message
};

TEST(SceneLoading, EachFaultGivesOneMessageNamingFileObjectAndField) {
    std::vector<FaultCase> cases = {
        {"malformed JSON", R"({"objects": [ {"name": "A",, } ]})",
         "data/scenes/Bad.json: line 1, column"},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "data/scenes/Bad.json: A: unknown component 'Nope'"},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A", "mood": 0, "sped": 2}]}]})",
         "data/scenes/Bad.json: A: Holder.sped: unknown field"},
        {"dangling reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A/Gone"}]}]})",
         "data/scenes/Bad.json: A: Holder.target: 'A/Gone' names no object of the scene"},
        {"reference to the wrong part",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A", "caption": "A"}]}]})",
         "data/scenes/Bad.json: A: Holder.caption: 'A' has no text label part"},
        {"required field left empty",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder"}]}]})",
         "data/scenes/Bad.json: A: Holder.target: required field left empty"},
        {"wrong value type",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A", "speed": "fast"}]}]})",
         "data/scenes/Bad.json: A: Holder.speed: expected a number"},
        {"unknown enum value",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A", "mood": "Sad"}]}]})",
         "Holder.mood: unknown value 'Sad' of Mood"},
        {"run-time state set by the scene",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A", "count": 3}]}]})",
         "Holder.count: is run-time state"},
        {"missing clip",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A", "sound": "nope"}]}]})",
         "Holder.sound: no sound clip named 'nope'"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "data/scenes/Bad.json: A: unknown key 'colour'"},
        {"bad click binding",
         R"({"objects": [{"name": "A", "button": {"onClick": ["Holder.fly"]}}]})",
         "A: button: onClick: Holder has no operation 'fly'"},
        {"duplicate sibling",
         R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "B"}]}]})",
         "A/B: two children share this name"},
    };
    for (auto& c : cases) {
        EngineFixture f(registerAll);
        f.writeScene("Bad", c.scene);
        try {
            f.engine->loadSceneNow("Bad");
            ADD_FAILURE() << c.what << ": loaded without a fault";
        } catch (const core::SceneError& e) {
            ASSERT_EQ(e.faults().size(), 1u) << c.what << ":\n" << e.what();
            EXPECT_NE(e.faults()[0].find(c.expected), std::string::npos)
                << c.what << ": got " << e.faults()[0];
        }
    }
}

TEST(SceneLoading, ABrokenSceneLeavesTheCurrentOneInPlace) {
    EngineFixture f(registerAll);
    f.writeScene("First", kFirst);
    f.writeScene("Bad", "{");
    f.engine->loadSceneNow("First");
    EXPECT_THROW(f.engine->loadSceneNow("Bad"), core::SceneError);
    EXPECT_EQ(f.engine->sceneName(), "First");
    EXPECT_NE(f.engine->findShown("Btn"), nullptr);
    EXPECT_THROW(f.engine->loadSceneNow("../escape"), core::SceneError);
}

TEST(SceneLoading, StylesAreMergedUnderTheObjectsOwnKeys) {
    EngineFixture f(registerAll);
    f.writeScene("Styled", R"({
      "styles": {"big": {"size": [300, 100], "label": {"text": "x", "size": 60}}},
      "objects": [{"name": "A", "style": "big", "label": {"text": "own"}}]})");
    f.engine->loadSceneNow("Styled");
    core::Object* a = f.engine->findShown("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->label()->text, "own");
    EXPECT_FLOAT_EQ(a->label()->fontSize, 60);
    EXPECT_FLOAT_EQ(a->size.x, 300);
}

}  // namespace
