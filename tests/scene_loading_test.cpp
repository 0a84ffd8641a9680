// Scenes as data: loading by name, kept objects, lookups and the loader's fault messages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/scene_loader.h"
#include "tests/engine_fixture.h"

namespace {

using testing_support::EngineFixture;

enum class Mood : std::int32_t { Calm = 0, Cross = 1 };

// The holders' class-wide value, one per engine.
struct HoldersShared {
    int total = 0;
};

struct Holder : core::Component {
    core::ObjectRef target;
    core::PartRef<core::TextLabel> caption;
    core::PartRef<core::Animator> look;
    core::Clip sound;
    std::vector<core::ObjectRef> items;
    Mood mood = Mood::Calm;
    float speed = 1.5f;
    int count = 0;
    int lives = 3;
    bool awakeSeen = false;
    inline static int created = 0;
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
            .field("lives", &Holder::lives)
            .state("count", &Holder::count)
            .classField("total", &HoldersShared::total)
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

// Each file of tests/data/broken_scenes holds one fault; the loader must give exactly one
// message for it, naming the file, the object path and the field.
struct BrokenScene {
    const char* file;
    std::string message;  // after "data/scenes/FILE.json: "; parse messages are matched up to here
};

std::string deepChildrenPath() {
    std::string path = "C";
    for (int i = 0; i < 48; ++i)
        path += "/C";
    return path;
}

const std::vector<BrokenScene> kBrokenScenes = {
    {"slider_min_text", "Gauge: slider: min: expected a number, not text"},
    {"label_bold_text", "Title: label: bold: expected true or false, not text"},
    {"label_unknown_key",
     "Title: label: txt: unknown field (known: text, color, size, align, bold, wrap)"},
    {"object_unknown_key",
     "A: colour: unknown key (known: name, active, kept, pos, size, space, style, label, image, "
     "button, slider, animator, audio, touch, scroll, camera, components, children, comment)"},
    {"top_unknown_key", "stiles: unknown field (known: styles, objects, comment)"},
    {"objects_missing", "objects: missing"},
    {"children_not_list", "A: children: expected a list, not an object"},
    {"sibling_names_twice", "A/B: two children share this name"},
    {"audio_volume_range", "Speaker: audio: volume: expected a number from 0 to 1, not 2"},
    {"colour_bad_digit",
     "A: image: color: expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] in 0..1, not "
     "\"#12345g\""},
    {"pos_short", "A: pos: expected [x, y] or [x, y, z], not a list"},
    {"size_negative", "A: size[0]: expected a number from 0 to 1e+06, not -1"},
    {"slider_max_below_min", "Gauge: slider: max: is below min"},
    {"look_without_frames", "Boy: animator: looks[0]: frames: missing"},
    {"touch_margin_negative", "A: touch: margin: expected a number from 0 to 10000, not -3"},
    {"click_target_number", "A: button: onClick: target: expected text, not a whole number"},
    {"click_no_operation", "A: button: onClick: Holder has no operation 'fly'"},
    {"component_not_object", "A: components[0]: each component needs a \"type\""},
    {"component_unknown", "A: unknown component 'Nope'"},
    {"component_unknown_field", "A: Holder.sped: unknown field"},
    {"component_required_missing", "A: Holder.target: required field left empty"},
    {"component_int_too_big",
     "A: Holder.lives: expected a whole number from -2147483648 to 2147483647, not 1000000000000"},
    {"component_int_not_whole",
     "A: Holder.lives: expected a whole number from -2147483648 to 2147483647, not a number"},
    {"component_float_text", "A: Holder.speed: expected a number, not text"},
    {"component_enum_unknown", "A: Holder.mood: unknown value 'Sad' of Mood"},
    {"runtime_state_set", "A: Holder.count: is run-time state, not set by scenes"},
    {"reference_dangling", "A: Holder.target: 'A/Gone' names no object of the scene"},
    {"reference_wrong_part", "A: Holder.caption: 'A' has no text label part"},
    {"clip_missing", "A: Holder.sound: no sound clip named 'nope'"},
    {"style_missing", "A: style: no style named 'nope'"},
    {"style_name_number", "A: style[0]: expected text, not a whole number"},
    {"style_names_itself", "styles: loop: styles are based on each other in a cycle: loop -> loop"},
    {"style_cycle", "styles: a: styles are based on each other in a cycle: a -> b -> c -> a"},
    {"deep_comment", "line 1, column 140: nested deeper than 128 levels"},
    {"deep_children", deepChildrenPath() + ": children nested more than 48 deep"},
    {"malformed", "line 1, column 28: invalid JSON: syntax error"},
    {"invalid_utf8", "line 1, column 25: invalid JSON: syntax error"},
};

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(STUDYROOM_TEST_DATA_DIR) + "/broken_scenes/" + name + ".json",
                     std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Read as it is loaded, or read ahead once for many sessions (the lab, the service's re-plays):
// the same one message either way.
TEST(SceneLoading, EachBrokenSceneGivesOneMessageAndLeavesTheCurrentSceneInPlace) {
    for (bool ahead : {false, true})
        for (const auto& c : kBrokenScenes) {
            SCOPED_TRACE(std::string(c.file) + (ahead ? ", read ahead" : ""));
            EngineFixture f(registerAll);
            f.writeScene("First", kFirst);
            f.writeScene(c.file, readFixture(c.file));
            if (ahead) f.readScenesAhead();
            f.engine->loadSceneNow("First");
            f.step();
            // Asked for by the running game: the broken file is refused at the end of the frame.
            f.engine->loadScene(c.file);
            try {
                f.step();
                ADD_FAILURE() << "loaded without a fault";
            } catch (const core::SceneError& e) {
                ASSERT_EQ(e.faults().size(), 1u) << e.what();
                // The file as read, in whichever data folder the game was given.
                std::string expected =
                    f.engine->dataDir() + "/scenes/" + std::string(c.file) + ".json: " + c.message;
                EXPECT_EQ(e.faults()[0].substr(0, expected.size()), expected);
                if (c.message.find("invalid JSON") == std::string::npos) {
                    EXPECT_EQ(e.faults()[0], expected);
                }
            }
            EXPECT_EQ(f.engine->sceneName(), "First");
            ASSERT_NE(f.engine->findShown("Btn"), nullptr);
            f.step();  // the current scene plays on
            EXPECT_NE(f.engine->findShown("Btn"), nullptr);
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
