// The script driver: reading lines, naming things of the game, comparing values, and whole
// runs with their exit status and messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver/compare.h"
#include "app/driver/context.h"
#include "app/driver/lexer.h"
#include "app/driver/malformed.h"
#include "app/driver/names.h"
#include "app/driver/script_driver.h"
#include "app/session/session.h"
#include "core/engine.h"
#include "core/registry.h"

namespace {

namespace fs = std::filesystem;

enum class Mood : std::int32_t { Calm = 0, Cross = 1 };

// The lamps' class-wide values, one of them per session.
struct LampsShared {
    int total = 0;
    float ratio = 0.25f;
};

struct Lamp : core::Component {
    core::ObjectRef target;
    std::vector<core::ObjectRef> items;
    Mood mood = Mood::Calm;
    float level = 0.5f;
    bool on = false;
    std::string name = "lamp";
    int count = 0;
    int roll = 0;
    void press() {
        ++count;
        ++engine().state<LampsShared>().total;
        engine().log().line("PRESS " + std::to_string(count));
    }
    // Draws every frame, so that runs of different seeds differ.
    void update() override { roll = engine().random().range(0, 1000000); }
};

// Loads a scene of the game's choosing when pressed.
struct Door : core::Component {
    std::string to;
    void go() { engine().loadScene(to); }
};

void registerTypes(core::Registry& r) {
    r.addEnum<Mood>("Mood", {{"Calm", 0}, {"Cross", 1}});
    r.add<Lamp>("Lamp")
        .field("target", &Lamp::target)
        .field("items", &Lamp::items)
        .optional()
        .field("mood", &Lamp::mood)
        .field("level", &Lamp::level)
        .field("on", &Lamp::on)
        .field("name", &Lamp::name)
        .state("count", &Lamp::count)
        .state("roll", &Lamp::roll)
        .property<bool>("busy", [](const Lamp& l) { return l.count > 0; })
        .classField("total", &LampsShared::total)
        .classField("ratio", &LampsShared::ratio)
        .method("press", &Lamp::press);
    r.add<Door>("Door").field("to", &Door::to).method("go", &Door::go);
}

const char* kRoom = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "Box", "active": false, "button": {}, "touch": true,
     "components": [{"type": "Lamp", "target": "Canvas/Box", "mood": "Cross"}]},
    {"name": "Shade", "components": [{"type": "Lamp", "target": "Canvas/Box", "mood": "Cross"}]},
    {"name": "Press", "label": {"text": "press"}, "button": {"onClick": ["Lamp.press"]},
     "components": [{"type": "Lamp", "target": "Canvas/Press", "mood": "Calm",
                     "items": ["Canvas/Press", "Canvas/Box"]}]},
    {"name": "Exit", "button": {"onClick": ["Door.go"]}, "components": [{"type": "Door", "to": "Broken"}]}
  ]}
]})";

// A game data folder of its own with the room scene, and a session on it.
class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        data_ = fs::temp_directory_path() / ("studyroom-driver-" + std::to_string(::getpid()) +
                                             "-" + std::to_string(++counter));
        fs::create_directories(data_ / "scenes");
        fs::copy_file(fs::path(STUDYROOM_TEST_DATA_DIR) / "game-services.json",
                      data_ / "game-services.json");
        fs::copy_file(fs::path(STUDYROOM_TEST_DATA_DIR) / "stages.json", data_ / "stages.json");
        writeScene("Room", kRoom);
        writeScene("Broken", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(data_, ec);
    }

    void writeScene(const std::string& name, const std::string& json) {
        std::ofstream(data_ / "scenes" / (name + ".json")) << json;
    }

    // Class-wide fields outlive scenes, not sessions: each session starts afresh.
    std::unique_ptr<app::Session> session(std::uint64_t seed = 7) {
        app::SessionOptions o;
        o.gameData = data_.string();
        o.seed = seed;
        o.echoLog = false;
        o.registerTypes = registerTypes;
        auto s = std::make_unique<app::Session>(std::move(o));
        s->engine().loadSceneNow("Room");
        return s;
    }

    struct Run {
        int status;
        std::string out, err;
    };
    Run run(const std::string& script, std::uint64_t seed = 7) {
        auto s = session(seed);
        std::istringstream in(script);
        std::ostringstream out, err;
        int status = app::runScript(*s, in, out, err, "t.txt");
        return {status, out.str(), err.str()};
    }

    app::ScriptContext context() {
        registry_ = std::make_unique<core::Registry>();
        registerTypes(*registry_);
        return {registry_.get(), data_.string()};
    }

    fs::path data_;
    std::unique_ptr<core::Registry> registry_;
};

// ---------------------------------------------------------------- reading lines

TEST(DriverLexer, SplitsWordsQuotesAndOperators) {
    struct Case {
        const char* line;
        std::vector<std::string> spelled;
    };
    const Case cases[] = {
        {"expect Lamp.count>=2", {"expect", "Lamp.count", ">=", "2"}},
        {"text A = \"a # b\" # comment", {"text", "A", "=", "\"a # b\""}},
        {"  set  X.y\t-1.5 ", {"set", "X.y", "-1.5"}},
        {R"(text A != "say \"hi\"\\")", {"text", "A", "!=", R"("say \"hi\"\\")"}},
        {"a<b", {"a", "<", "b"}},
        {"# only a comment", {}},
        {"", {}},
    };
    for (auto& c : cases) {
        auto tokens = app::lexLine(c.line);
        std::vector<std::string> got;
        for (auto& t : tokens)
            got.push_back(app::spell(t));
        EXPECT_EQ(got, c.spelled) << c.line;
    }
    auto quoted = app::lexLine(R"(x "a\nb")");
    ASSERT_EQ(quoted.size(), 2u);
    EXPECT_EQ(quoted[1].kind, app::Token::Kind::Quoted);
    EXPECT_EQ(quoted[1].text, "a\nb");
    const std::pair<const char*, std::string> escapes[] = {
        {R"(x "a\bb")", "a\bb"},
        {R"(x "\u{3000}\u{1F468}\u{200d}x")", "\u3000\U0001F468\u200Dx"},
        {R"(x "\u{41}\u{10FFFF}")", "A\U0010FFFF"},
    };
    for (const auto& [line, text] : escapes)
        EXPECT_EQ(app::lexLine(line).at(1).text, text) << line;
}

TEST(DriverLexer, RefusesBrokenQuotesAndOperators) {
    const std::pair<const char*, const char*> cases[] = {
        {"text A = \"open", "not closed"},
        {R"(text A = "bad \q")", "unknown escape"},
        {R"(type "\u3000")", "\\u{HEX}"},
        {R"(type "\u{}")", "\\u{HEX}"},
        {R"(type "\u{1234567}")", "\\u{HEX}"},
        {R"(type "\u{12G}")", "not a hexadecimal number"},
        {R"(type "\u{D800}")", "no Unicode character"},
        {R"(type "\u{110000}")", "no Unicode character"},
        {"expect A.b ! 1", "'!' stands only in '!='"},
        {"expect A.b == 1", "'==' is written '='"},
    };
    for (auto& [line, why] : cases) {
        try {
            app::lexLine(line);
            ADD_FAILURE() << line << ": read without a fault";
        } catch (const app::Malformed& m) {
            EXPECT_NE(std::string(m.what()).find(why), std::string::npos)
                << line << ": " << m.what();
        }
    }
}

// ---------------------------------------------------------------- lines against the game

TEST_F(DriverTest, EveryMalformedLineSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"expect Nobody.x = 1", "unknown class 'Nobody'"},
        {"expect Lamp.nope = 1", "Lamp has no field 'nope'"},
        {"click Mood.Sad", "Mood has no value 'Sad'"},
        {"click Nothing.Here", "unknown class or enum 'Nothing'"},
        {"expect Lamp.mood = Sad", "Mood has no value Sad"},
        {"key Tab", "unknown key Tab"},
        {"load Attic", "no scene named 'Attic'"},
        {"expect scene = Attic", "no scene named 'Attic'"},
        {"expect Lamp.on < true", "holds a bool; compare it with = or !="},
        {"expect Lamp.name > a", "holds a text; compare it with = or !="},
        {"expect Lamp.on = 1", "Lamp.on is true or false, not 1"},
        {"expect Lamp.level = high", "Lamp.level takes a number, not high"},
        {"expect Lamp.items = 1", "'Lamp.items' is a list; name one element"},
        {"expect Lamp.count.0 = 1", "Lamp.count is not a list"},
        {"expect Lamp.items.x = 1", "a list element is named by a number from 0 up"},
        {"shown Lamp.count", "unknown command 'shown'"},
        {"expect shown Lamp.count", "'Lamp.count' holds an int, not an object"},
        {"expect shown A B", "shown takes one object"},
        {"expect Lamp", "unknown condition 'Lamp'"},
        {"expect", "expected expect CONDITION"},
        {"expect Lamp.count = 1 and", "a condition is missing"},
        {"expect Lamp.count 1 2", "expected an operator after Lamp.count, not 1"},
        {"expect Lamp.count 1", "expected VALUE OP V"},
        {"expect text Canvas/Press < \"a\"", "text takes = or !="},
        {"expect log \"x\"", "expected log has \"TEXT\""},
        {"expect pref K", "expected pref KEY OP VALUE or pref KEY absent"},
        {"set Lamp.busy true", "Lamp.busy is read-only"},
        {"set Lamp.count 1.5", "takes a whole number, not 1.5"},
        {"set Lamp.target Canvas/Box", "the scene sets it, not the script"},
        {"set Lamp.items.0 Canvas/Box", "does not set lists"},
        {"set Lamp.ratio 1e39", "holds a 32-bit real; too large"},
        {"pref set K float 1", "a key's type is int, real or text"},
        {"pref set K int 2147483648", "32-bit whole number"},
        {"pref K = 1", "expected pref set KEY"},
        {"frames -1", "frames takes a whole number from 0 up"},
        {"frames 1.5", "frames takes a whole number from 0 up"},
        {"wait soon", "wait takes seconds from 0 up"},
        {"until Lamp.count = 1 within -2", "within takes seconds from 0 up"},
        {"until Lamp.count = 1", "expected until CONDITION within SECONDS"},
        {"on Lamp.count = 1 click", "expected on CONDITION click|touch TARGET"},
        {"click", "expected click BUTTON"},
        {"dump now", "expected dump"},
        {"print 3", "a value is named Class.field"},
        {"print \"Lamp.count\"", "expected a value named Class.field"},
    };
    auto ctx = context();
    for (auto& [line, why] : cases) {
        try {
            app::parseCommand(app::lexLine(line), ctx);
            ADD_FAILURE() << line << ": read without a fault";
        } catch (const app::Malformed& m) {
            EXPECT_NE(std::string(m.what()).find(why), std::string::npos)
                << line << ": " << m.what();
        }
    }
}

TEST_F(DriverTest, WellFormedLinesOfEveryCommandRead) {
    const char* lines[] = {
        "load Room",
        "frames 0",
        "wait 0.5",
        "until shown Canvas/Box and Lamp.count >= 2 within 3",
        "click Canvas/Press",
        "click Mood.Calm",
        "touch Lamp",
        "touch Lamp.items.1",
        "key F11",
        "on Lamp.mood = Cross click Lamp.target",
        "off",
        "set Lamp.ratio 2",
        "set Lamp.mood 1",
        "set Lamp.name \"two words\"",
        "pref set Some.key text \"x y\"",
        "pref set Some.key real -0.5",
        "expect pref Some.key absent and pref Other = 3 and log has \"a\" and scene != Room",
        "expect Lamp.target = none and Lamp.items.0 = Canvas/Press and Lamp.roll != 1.5",
        "expect text \"Canvas/Press\" = press",
        "print Lamp.items",
        "dump",
        "screenshot \"out dir/shot.png\"",
    };
    auto ctx = context();
    for (const char* line : lines) {
        try {
            EXPECT_NE(app::parseCommand(app::lexLine(line), ctx), nullptr) << line;
        } catch (const app::Malformed& m) {
            ADD_FAILURE() << line << ": " << m.what();
        }
    }
}

TEST_F(DriverTest, NamesResolveToTheFirstShownMatch) {
    auto s = session();
    auto& reg = s->registry();
    auto& engine = s->engine();
    auto find = [&](const char* text, app::Token::Kind kind = app::Token::Kind::Word) {
        return app::findObject(app::parseObjectName({kind, text}, reg), engine);
    };
    // The hidden Box carries a Lamp, comes first and has a button of mood Cross: skipped.
    EXPECT_EQ(find("Lamp").object, engine.findPath("Canvas/Shade"));
    // Shade has the Cross mood too but no button.
    EXPECT_EQ(find("Mood.Cross").object, nullptr);
    EXPECT_EQ(find("Mood.Cross").why, "there is no shown Mood.Cross button");
    EXPECT_EQ(find("Mood.Calm").object, engine.findPath("Canvas/Press"));
    // A reference of the first shown Lamp (Shade's), even to a hidden object.
    EXPECT_EQ(find("Lamp.target").object, engine.findPath("Canvas/Box"));
    EXPECT_EQ(find("Canvas/Box").object, engine.findPath("Canvas/Box"));
    EXPECT_EQ(find("Canvas", app::Token::Kind::Quoted).object, engine.findPath("Canvas"));
    EXPECT_EQ(find("Canvas/Gone").why, "there is no object Canvas/Gone");
    // Shade's Lamp has no items: the element is not there.
    EXPECT_EQ(find("Lamp.items.1").why, "Lamp.items has 0 elements");

    auto value = [&](const char* text) {
        return app::readValue(app::parseValueName({app::Token::Kind::Word, text}, reg), engine);
    };
    EXPECT_EQ(app::describeValue(value("Lamp.mood").value), "Cross");
    EXPECT_EQ(app::describeValue(value("Lamp.name").value), "\"lamp\"");
    EXPECT_EQ(app::describeValue(value("Lamp.ratio").value), "0.25");
    EXPECT_EQ(value("Door.to").why, "");  // the Door of Exit is shown
}

// ---------------------------------------------------------------- comparison rules

TEST(DriverCompare, FollowsTheRulesOfEachKind) {
    using app::Op;
    using V = core::Value;
    const core::EnumInfo mood{"Mood", {{"Calm", 0}, {"Cross", 1}}};
    struct Case {
        V actual;
        Op op;
        V expected;
        bool holds;
    };
    const Case cases[] = {
        // Reals: equal within 0.001, and then neither less nor greater.
        {V(0.5), Op::Eq, V(0.5009), true},
        {V(0.5), Op::Eq, V(0.502), false},
        {V(0.5), Op::Lt, V(0.5009), false},
        {V(0.5), Op::Le, V(0.5009), true},
        {V(0.5), Op::Gt, V(0.4995), false},
        {V(0.5), Op::Ge, V(0.4995), true},
        {V(0.5), Op::Lt, V(0.502), true},
        {V(0.5), Op::Ne, V(0.502), true},
        // Whole numbers exactly, also against reals.
        {V(std::int64_t{3}), Op::Eq, V(std::int64_t{3}), true},
        {V(std::int64_t{3}), Op::Lt, V(std::int64_t{4}), true},
        {V(std::int64_t{3}), Op::Eq, V(3.0005), true},
        {V(std::int64_t{3}), Op::Gt, V(2.5), true},
        // Enums as their numbers, by name or number.
        {V(core::EnumValue{&mood, 1}), Op::Eq, V(core::EnumValue{&mood, 1}), true},
        {V(core::EnumValue{&mood, 1}), Op::Eq, V(std::int64_t{1}), true},
        {V(core::EnumValue{&mood, 0}), Op::Lt, V(core::EnumValue{&mood, 1}), true},
        // Booleans and texts by equality only.
        {V(true), Op::Eq, V(true), true},
        {V(true), Op::Ne, V(false), true},
        {V(true), Op::Lt, V(false), false},
        {V(std::string("a")), Op::Eq, V(std::string("a")), true},
        {V(std::string("a")), Op::Lt, V(std::string("b")), false},
        // Unlike values are never equal, so != holds; an order between them does not.
        {V(std::string("3")), Op::Eq, V(std::int64_t{3}), false},
        {V(std::string("3")), Op::Ne, V(std::int64_t{3}), true},
        {V(std::string("3")), Op::Ge, V(std::int64_t{3}), false},
        {V(true), Op::Eq, V(std::int64_t{1}), false},
        // Empty references equal none.
        {V(core::ObjectValue{nullptr}), Op::Eq, V(std::monostate{}), true},
        {V(core::ObjectValue{nullptr}), Op::Eq, V(std::string("A")), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto& c = cases[i];
        EXPECT_EQ(app::compare(c.actual, c.op, c.expected), c.holds)
            << "case " << i << ": " << app::describeValue(c.actual) << " " << app::opText(c.op)
            << " " << app::describeValue(c.expected);
    }
}

// ---------------------------------------------------------------- whole runs

TEST_F(DriverTest, AFailedExpectNamesItsLineAndWhatTheGameShows) {
    auto r =
        run("# a comment\n"
            "\n"
            "click Canvas/Press\n"
            "frames 1\n"
            "print Lamp.total\n"
            "expect Lamp.total = 2\n"
            "print Lamp.total\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Lamp.total = 1\n");
    EXPECT_EQ(r.err, "t.txt: line 6: expected Lamp.total = 2 but Lamp.total is 1\n");
}

TEST_F(DriverTest, AMalformedScriptRunsNotAtAllAndListsEveryFault) {
    auto r =
        run("print Lamp.total\n"
            "frames x\n"
            "click Canvas/Press\n"
            "expect Lamp.bogus = 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "t.txt: line 2: frames takes a whole number from 0 up, not x\n    frames x\n"
              "t.txt: line 4: Lamp has no field 'bogus'\n    expect Lamp.bogus = 1\n");
}

// Input that never ends a line: a stream of zero bytes without end, like /dev/zero.
class EndlessZeros : public std::streambuf {
  public:
    EndlessZeros() { underflow(); }

  protected:
    int_type underflow() override {
        setg(block_, block_, block_ + sizeof block_);
        return 0;
    }

  private:
    char block_[4096] = {};
};

TEST_F(DriverTest, ALineBeyondTheLimitIsOneFaultAndEndsTheReading) {
    const std::string longest = "#" + std::string(app::kMaxScriptLine - 1, 'x');
    struct Case {
        const char* what;
        std::string script;
        std::size_t faults;
    };
    const Case cases[] = {
        {"a comment of the longest length", "frames 1\n" + longest + "\nframes 1\n", 0},
        {"one byte more", "frames 1\n" + longest + "x\nframes x\n", 1},
        {"the longest length without a newline at the end", longest, 0},
    };
    auto ctx = context();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.script);
        const auto parsed = app::parseScript(in, ctx);
        ASSERT_EQ(parsed.faults.size(), c.faults);
        if (c.faults) {
            EXPECT_EQ(parsed.faults[0].rfind("line 2: longer than 1 MiB", 0), 0u);
        }
    }
    EndlessZeros zeros;
    std::istream endless(&zeros);
    const auto parsed = app::parseScript(endless, ctx);
    ASSERT_EQ(parsed.faults.size(), 1u);
    EXPECT_EQ(parsed.faults[0].rfind("line 1: longer than 1 MiB", 0), 0u);
}

TEST_F(DriverTest, UntilRunsFramesUntilItHoldsOrTimeIsUp) {
    auto s = session();
    std::istringstream in("until Lamp.busy = true within 0.5\n");
    std::ostringstream out, err;
    EXPECT_EQ(app::runScript(*s, in, out, err, ""), 1);
    EXPECT_EQ(err.str(),
              "line 1: expected Lamp.busy = true within 0.5 s but after 0.5 s "
              "Lamp.busy is false\n");
    // The clock ran for the half second and no longer: 30 frames at 1/60 s.
    EXPECT_EQ(s->engine().frameCount(), 30);

    std::istringstream again(
        "on Lamp.total < 1 click Canvas/Press\n"
        "until Lamp.total = 1 within 1\n"
        "expect Lamp.total = 1\n");
    std::ostringstream out2, err2;
    EXPECT_EQ(app::runScript(*s, again, out2, err2, ""), 0) << err2.str();
    // One frame to land the reflex's click.
    EXPECT_EQ(s->engine().frameCount(), 31);
}

TEST_F(DriverTest, WaitRunsWholeFramesOfTheStep) {
    auto s = session();
    std::istringstream in("wait 1\nwait 0.01\nwait 0\n");
    std::ostringstream out, err;
    EXPECT_EQ(app::runScript(*s, in, out, err, ""), 0) << err.str();
    EXPECT_EQ(s->engine().frameCount(), 61);
}

TEST_F(DriverTest, ASceneTheGameCannotLoadFailsTheRunWithItsFaults) {
    auto r =
        run("click Canvas/Exit\n"
            "frames 2\n"
            "print Lamp.total\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("t.txt: line 2: the game could not load a scene:\n"), std::string::npos)
        << r.err;
    // The scene's own file, in the folder the game was given (no "data/" in its name).
    EXPECT_NE(r.err.find(data_.string() + "/scenes/Broken.json: A: unknown component 'Nope'"),
              std::string::npos)
        << r.err;
}

TEST_F(DriverTest, TouchAndClickNeedAShownTargetThatTakesThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"click Canvas/Box", "line 1: click Canvas/Box: Canvas/Box is hidden"},
        {"touch Canvas/Press", "line 1: touch Canvas/Press: Canvas/Press has no touch area"},
        {"click Lamp", "line 1: click Lamp: Lamp (Canvas/Shade) is no button"},
        {"click Canvas/Gone", "line 1: click Canvas/Gone: there is no object Canvas/Gone"},
        {"screenshot x.png", "line 1: screenshot: could not save x.png"},
    };
    for (auto& [script, message] : cases) {
        auto r = run(script);
        EXPECT_EQ(r.status, 1) << script;
        EXPECT_NE(r.err.find(message), std::string::npos) << script << ": " << r.err;
    }
}

TEST_F(DriverTest, TheSameSeedGivesTheSameDumpAndAnotherSeedAnother) {
    const std::string script =
        "on Lamp.total < 3 click Canvas/Press\n"
        "frames 20\n"
        "dump\n";
    auto a = run(script, 7);
    auto b = run(script, 7);
    auto c = run(script, 8);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    EXPECT_NE(a.out.find("\"total\": 3"), std::string::npos) << a.out;
}

}  // namespace
