#include "app/options.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/driver/numbers.h"
#include "frontend/language_rule.h"
#include "platform/sqlite/data_dir.h"
#include "services/service_default.h"
#include "services/service_url.h"

namespace app {

Environment Environment::process() {
    Environment env;
    env.variable = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    env.timeSeed = [] {
        return static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
    };
    env.defaultDataDir = [] { return platform::defaultDataDir(); };
    return env;
}

std::string deviceLanguage(std::string_view localeOrTag) {
    return frontend::isKoreanDevice(localeOrTag) ? "ko" : "en";
}

std::string languageFromEnvironment(const Environment& env) {
    // The order gettext reads them in for messages: the first one set decides.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = env.variable(name);
        if (!v.empty()) return deviceLanguage(v);
    }
    return "en";
}

std::string usage(const std::string& program, const Options& defaults) {
    return "usage: " + program +
           " [flags]\n"
           "  --headless          run without a window (needs --script, --frames or --replay)\n"
           "  --script FILE       run the commands of FILE, one per line (- reads standard input)\n"
           "  --frames N          headless without a script: run N frames, then exit\n"
           "  --seed N            seed of the one random source (default: from the time)\n"
           "  --step S            seconds per headless frame (default 1/60)\n"
           "  --data-dir DIR      the player's data folder (default: $STUDYROOM_DATA_DIR, else\n"
           "                      $XDG_DATA_HOME/studyroom or ~/.local/share/studyroom)\n"
           "  --lang ko|en        the device language (default: from LANGUAGE, LC_ALL, "
           "LC_MESSAGES,\n"
           "                      LANG)\n"
           "  --scene NAME        the first scene (default " +
           defaults.scene + "; " + defaults.stageScene +
           " with --stage)\n"
           "  --stage N           the stage number before the first scene loads\n"
           "  --screen WxH        headless screen size in pixels (default 1920x1080)\n"
           "  --record FILE       write each day played to FILE (then FILE-2, FILE-3, ...)\n"
           "  --replay FILE       play a recorded day back (headless: check its outcome, exit 0\n"
           "                      when it matches, 3 when not, 1 or 2 for a refused file)\n"
           "  --service URL       the online game service, like http://host:8080 (default: the\n"
           "                      one game-services.json names, if any; none: the device's own\n"
           "                      service only)\n"
           "  --help              this text\n"
           "or: " +
           program + " --simulate --days K --out DIR [...]   the balance lab (docs/balance.md)\n";
}

namespace {

std::optional<int> positiveInt(const std::string& text) {
    auto v = parseInteger(text);
    if (!v || *v <= 0 || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

bool parseScreen(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto pw = positiveInt(text.substr(0, x));
    auto ph = positiveInt(text.substr(x + 1));
    if (!pw || !ph) return false;
    w = *pw;
    h = *ph;
    return true;
}

// One flag with its value; "" when the flag is fine.
std::string readFlag(const std::string& flag, const std::string& value, Options& o,
                     bool& seedGiven) {
    if (flag == "--script") {
        if (value.empty()) return "--script needs a file name (or - for standard input)";
        o.script = value;
    } else if (flag == "--seed") {
        auto v = parseInteger(value);
        if (!v || *v < 0) return "--seed needs a whole number from 0 up, not '" + value + "'";
        o.seed = static_cast<std::uint64_t>(*v);
        seedGiven = true;
    } else if (flag == "--step") {
        auto v = parseDecimal(value);
        if (!v || !(*v > 0)) return "--step needs a number of seconds above 0, not '" + value + "'";
        o.step = *v;
    } else if (flag == "--service") {
        std::string why;
        if (value != services::kNoService && !services::parseServiceUrl(value, why))
            return "--service: " + why + " (or none for the device's own service only)";
        o.service = value;
    } else if (flag == "--data-dir") {
        if (value.empty()) return "--data-dir needs a folder";
        o.dataDir = value;
    } else if (flag == "--lang") {
        if (value != "ko" && value != "en") return "--lang takes ko or en, not '" + value + "'";
        o.language = value;
    } else if (flag == "--scene") {
        if (value.empty()) return "--scene needs a scene name";
        o.scene = value;
    } else if (flag == "--stage") {
        auto v = parseInteger(value);
        if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
            return "--stage needs a whole number, not '" + value + "'";
        o.stage = static_cast<int>(*v);
    } else if (flag == "--frames") {
        auto v = parseInteger(value);
        if (!v || *v < 0) return "--frames needs a whole number from 0 up, not '" + value + "'";
        o.frames = static_cast<long long>(*v);
    } else if (flag == "--screen") {
        if (!parseScreen(value, o.screenWidth, o.screenHeight))
            return "--screen needs WIDTHxHEIGHT in pixels, like 1920x1080, not '" + value + "'";
    } else if (flag == "--record") {
        if (value.empty()) return "--record needs a file name";
        o.record = value;
    } else if (flag == "--replay") {
        if (value.empty()) return "--replay needs a replay file";
        o.replay = value;
    } else {
        return "unknown flag '" + flag + "'";
    }
    return {};
}

bool takesValue(const std::string& flag) {
    for (const char* f : {"--script", "--seed", "--step", "--data-dir", "--lang", "--scene",
                          "--stage", "--frames", "--screen", "--record", "--replay", "--service"})
        if (flag == f) return true;
    return false;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args, const Environment& env,
                           Options defaults) {
    ParsedOptions r;
    r.options = std::move(defaults);
    Options& o = r.options;
    auto fail = [&](std::string msg) {
        r.outcome = ParsedOptions::Outcome::Error;
        r.error = std::move(msg);
        return r;
    };
    bool seedGiven = false, dataDirGiven = false, langGiven = false, sceneGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i], value;
        bool inlineValue = false;
        // --flag=value reads like --flag value.
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlineValue = true;
        }
        if (flag == "--help" || flag == "-h") {
            r.outcome = ParsedOptions::Outcome::Help;
            return r;
        }
        if (flag == "--headless") {
            if (inlineValue) return fail("--headless takes no value");
            o.headless = true;
            continue;
        }
        if (!takesValue(flag)) return fail("unknown flag '" + flag + "'");
        if (!inlineValue) {
            if (i + 1 >= args.size()) return fail(flag + " needs a value");
            value = args[++i];
        }
        if (flag == "--data-dir") dataDirGiven = true;
        if (flag == "--lang") langGiven = true;
        if (flag == "--scene") sceneGiven = true;
        if (auto err = readFlag(flag, value, o, seedGiven); !err.empty()) return fail(err);
    }
    if (o.frames && !o.script.empty()) return fail("--frames and --script exclude each other");
    if (o.frames && !o.headless) return fail("--frames needs --headless");
    if (!o.replay.empty() && (o.frames || !o.script.empty()))
        return fail("--replay plays a recorded day; it takes no --script or --frames");
    if (o.headless && o.script.empty() && !o.frames && o.replay.empty())
        return fail("--headless needs --script FILE, --frames N or --replay FILE");

    if (o.stage && !sceneGiven) o.scene = o.stageScene;
    if (!seedGiven) {
        o.seed = env.timeSeed();
        o.seedFromTime = true;
    }
    if (!dataDirGiven) {
        o.dataDir = env.variable("STUDYROOM_DATA_DIR");
        if (o.dataDir.empty()) o.dataDir = env.defaultDataDir();
    }
    if (!langGiven) o.language = languageFromEnvironment(env);
    return r;
}

}  // namespace app
