// The program's flags: values, defaults from the environment, and refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

using Outcome = app::ParsedOptions::Outcome;

app::Environment fakeEnvironment(std::map<std::string, std::string> vars) {
    app::Environment env;
    // The lambda keeps its own copy of the map, because the parameter is gone by the time the
    // parser asks for a variable.
    env.variable = [vars](const char* name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
    // A fixed time seed and data folder let the defaults test compare exact values.
    env.timeSeed = [] { return std::uint64_t{12345}; };
    env.defaultDataDir = [] { return std::string("/home/p/.local/share/studyroom"); };
    return env;
}

// The arguments start at the first flag, without the program name that argv carries. With vars
// left out, the parser sees an environment where nothing is set.
app::ParsedOptions parse(std::vector<std::string> args,
                         std::map<std::string, std::string> vars = {}) {
    return app::parseOptions(args, fakeEnvironment(std::move(vars)));
}

TEST(Options, ReadsEveryFlag) {
    auto r = parse({"--headless", "--script", "a.txt", "--seed", "42", "--step", "0.02",
                    "--data-dir", "/tmp/d", "--lang", "ko", "--scene", "Title", "--stage", "3",
                    "--screen", "1280x720", "--service", "http://127.0.0.1:8080"});
    ASSERT_EQ(r.outcome, Outcome::Run) << r.error;
    const app::Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "a.txt");
    EXPECT_EQ(o.seed, 42u);
    // A seed given by flag also clears the mark that it came from the clock; with no flag the mark
    // is true and the seed is 12345.
    EXPECT_FALSE(o.seedFromTime);
    EXPECT_DOUBLE_EQ(o.step, 0.02);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.language, "ko");
    EXPECT_EQ(o.scene, "Title");
    EXPECT_EQ(o.stage, 3);
    EXPECT_EQ(o.screenWidth, 1280);
    EXPECT_EQ(o.screenHeight, 720);
    EXPECT_EQ(o.service, "http://127.0.0.1:8080");
    EXPECT_EQ(parse({"--service", "none"}).options.service, "none");
    EXPECT_EQ(parse({}).options.service, "");

    // A value may be joined to its flag by an equals sign as well as follow it as the next
    // argument, and a lone dash counts as a value, not as a flag.
    auto f = parse({"--headless", "--frames=10", "--script=-"});
    EXPECT_EQ(f.outcome, Outcome::Error);  // a script and a frame count exclude each other
    auto g = parse({"--headless", "--frames=10"});
    ASSERT_EQ(g.outcome, Outcome::Run) << g.error;
    EXPECT_EQ(g.options.frames, 10);
    EXPECT_EQ(parse({"--headless", "--script=-"}).options.script, "-");
}

TEST(Options, DefaultsComeFromTheEnvironment) {
    auto r = parse({});
    ASSERT_EQ(r.outcome, Outcome::Run) << r.error;
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.seed, 12345u);
    EXPECT_TRUE(r.options.seedFromTime);
    EXPECT_DOUBLE_EQ(r.options.step, 1.0 / 60.0);
    EXPECT_EQ(r.options.dataDir, "/home/p/.local/share/studyroom");
    EXPECT_EQ(r.options.scene, "Main");
    EXPECT_FALSE(r.options.stage);
    // A stage alone jumps into its day; a scene named as well wins.
    EXPECT_EQ(parse({"--stage", "3"}).options.scene, "InGame");
    // This line and the next give the two flags in both orders, so the scene can't be settled
    // while --stage is being read: a later --scene must still win, and a later --stage must not
    // undo an earlier --scene.
    EXPECT_EQ(parse({"--stage", "3", "--scene", "StageSelect"}).options.scene, "StageSelect");
    EXPECT_EQ(parse({"--scene=Credit", "--stage=2"}).options.scene, "Credit");
    EXPECT_EQ(r.options.screenWidth, 1920);
    EXPECT_EQ(r.options.screenHeight, 1080);
    // The variable replaces the environment's default folder.
    EXPECT_EQ(parse({}, {{"STUDYROOM_DATA_DIR", "/srv/save"}}).options.dataDir, "/srv/save");

    struct Case {
        std::map<std::string, std::string> vars;
        const char* language;
    };
    // An empty LANGUAGE counts as unset, so LC_ALL decides in that row. A variable holding C does
    // count as set: LC_MESSAGES=C gives en although LANG is Korean. In a list such as ko:en the
    // first entry is taken.
    const Case cases[] = {
        {{}, "en"},
        {{{"LANG", "ko_KR.UTF-8"}}, "ko"},
        {{{"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANG", "C"}}, "en"},
        // The first one set decides: LANGUAGE, then LC_ALL, then LC_MESSAGES, then LANG.
        {{{"LANGUAGE", "ko"}, {"LANG", "en_GB.UTF-8"}}, "ko"},
        {{{"LANGUAGE", "ko:en"}, {"LC_ALL", "C"}}, "ko"},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ko_KR.UTF-8"}}, "en"},
        {{{"LANGUAGE", ""}, {"LC_ALL", "ko_KR.eucKR"}}, "ko"},
        {{{"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "ko"},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ko_KR.UTF-8"}}, "en"},
        {{{"LC_MESSAGES", "C"}, {"LANG", "ko_KR.UTF-8"}}, "en"},
    };
    for (auto& c : cases)
        EXPECT_EQ(parse({}, c.vars).options.language, c.language);
    // The flag outranks the locale in both directions.
    EXPECT_EQ(parse({"--lang", "en"}, {{"LANG", "ko_KR.UTF-8"}}).options.language, "en");
    EXPECT_EQ(parse({"--lang", "ko"}, {{"LC_ALL", "de_DE.UTF-8"}}).options.language, "ko");
}

TEST(Options, ABrowsersLanguageTagReadsLikeALocale) {
    // Anything that isn't Korean falls back to en, including an unsupported language, an empty tag
    // and a tag too short to hold a language code.
    const std::pair<const char*, const char*> cases[] = {
        {"ko-KR", "ko"}, {"ko", "ko"}, {"en-US", "en"}, {"ja-JP", "en"}, {"", "en"}, {"k", "en"}};
    for (auto& [tag, language] : cases)
        EXPECT_EQ(app::deviceLanguage(tag), language) << tag;
}

TEST(Options, RefusesUnknownFlagsAndBadValues) {
    // Each row pairs arguments with a piece of the expected message. In the row with -3, the value
    // is read as the seed's and refused as a number, not reported as an unknown flag. The stage
    // 99999999999 consists of digits only but doesn't fit a 32-bit int, so it gets the same
    // message as a word.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--fast"}, "unknown flag '--fast'"},
        {{"-x"}, "unknown flag '-x'"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"--seed", "12abc"}, "--seed needs a whole number"},
        {{"--step", "0"}, "--step needs a number of seconds above 0"},
        {{"--step", "nan"}, "--step needs a number of seconds above 0"},
        {{"--lang", "fr"}, "--lang takes ko or en"},
        {{"--screen", "1920"}, "--screen needs WIDTHxHEIGHT"},
        {{"--screen", "0x720"}, "--screen needs WIDTHxHEIGHT"},
        {{"--stage", "two"}, "--stage needs a whole number"},
        {{"--stage", "99999999999"}, "--stage needs a whole number"},
        {{"--headless"}, "--headless needs --script FILE, --frames N or --replay FILE"},
        {{"--replay"}, "--replay needs a value"},
        {{"--replay", ""}, "--replay needs a replay file"},
        {{"--record", ""}, "--record needs a file name"},
        {{"--headless", "--replay", "d.rep", "--script", "s.txt"}, "takes no --script or --frames"},
        {{"--headless", "--replay", "d.rep", "--frames", "9"}, "takes no --script or --frames"},
        {{"--frames", "3"}, "--frames needs --headless"},
        {{"--headless", "--frames", "-1"}, "--frames needs a whole number from 0 up"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--scene", ""}, "--scene needs a scene name"},
        {{"--service", "rooms.example"}, "--service: a service address starts with http://"},
        {{"--service", "http://host:99999"}, "--service: the service address's port"},
        {{"--service", "http://a b"}, "--service: the service address's host"},
    };
    for (auto& [args, why] : cases) {
        auto r = parse(args);
        // Naming args[0] needs at least one argument in every row, so an empty argument list can't
        // be added here.
        EXPECT_EQ(r.outcome, Outcome::Error) << args[0];
        EXPECT_NE(r.error.find(why), std::string::npos) << args[0] << ": " << r.error;
    }
    // Help is an outcome of its own, neither a run nor an error, and it still applies after
    // another valid flag.
    EXPECT_EQ(parse({"--seed", "3", "--help"}).outcome, Outcome::Help);
    EXPECT_EQ(parse({"-h"}).outcome, Outcome::Help);
}

TEST(Options, TheCallerGivesItsOwnDefaults) {
    app::Options d;
    d.scene = "Probe";
    d.stageScene = "ProbeDay";
    // The third argument replaces the built-in starting values: scene applies without flags, and
    // stageScene takes over once --stage is given without --scene.
    auto r = app::parseOptions({}, fakeEnvironment({}), d);
    EXPECT_EQ(r.options.scene, "Probe");
    EXPECT_EQ(app::parseOptions({"--stage", "1"}, fakeEnvironment({}), d).options.scene,
              "ProbeDay");
    // The usage text is built from the same defaults, so the help can't disagree with what the
    // parser does.
    EXPECT_NE(app::usage("p", d).find("(default Probe; ProbeDay with --stage)"), std::string::npos);
}

}  // namespace
