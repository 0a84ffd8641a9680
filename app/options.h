#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// How one run of the program was asked to go.
struct Options {
    bool headless = false;
    std::string script;  // "" none, "-" standard input
    std::uint64_t seed = 0;
    bool seedFromTime = false;  // no --seed: the run says which seed it drew
    double step = 1.0 / 60.0;
    std::string dataDir;  // the player's data folder; "" keeps the store in memory
    std::string language = "en";
    std::string scene = "Main";
    // The first scene of a run that names a stage but no scene: a stage means a game day.
    std::string stageScene = "InGame";
    std::optional<int> stage;
    std::optional<long long> frames;
    int screenWidth = 1920, screenHeight = 1080;
    // Each day played is written here (then FILE-2, FILE-3, ...); "" records to memory only.
    std::string record;
    // A recorded day to play back instead of playing; "" none.
    std::string replay;
    // The online game service's address; "" takes the services file's default, "none" plays on
    // the device's own service only.
    std::string service;
};

// What the defaults are made of; tests hand in their own.
struct Environment {
    std::function<std::string(const char*)> variable;  // "" when unset
    std::function<std::uint64_t()> timeSeed;
    std::function<std::string()> defaultDataDir;

    // The process's own environment and clock.
    static Environment process();
};

struct ParsedOptions {
    enum class Outcome { Run, Help, Error };
    Outcome outcome = Outcome::Run;
    Options options;
    std::string error;  // for Outcome::Error
};

// Reads the flags after the program name over the given defaults. Every flag's value is checked
// here, so a run never starts on a value it would only trip over later.
ParsedOptions parseOptions(const std::vector<std::string>& args, const Environment& env,
                           Options defaults = {});

// The game's device language from a locale ("ko_KR.UTF-8", "C") or a browser's language tag
// ("ko-KR", "en-US"): "ko" when it starts with "ko", else "en". Every front end reads its
// platform's language through this, and --lang, when given, replaces what it found.
std::string deviceLanguage(std::string_view localeOrTag);

// The device language from LANGUAGE, LC_ALL, LC_MESSAGES or LANG (the first one set), else "en".
std::string languageFromEnvironment(const Environment& env);

std::string usage(const std::string& program, const Options& defaults = {});

}  // namespace app
