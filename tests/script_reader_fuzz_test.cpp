// Our own driver scripts, damaged at random (wrong tokens, broken UTF-8, binary bytes, endless
// lines, cuts), fed to the script reader. Whatever comes in, the reader returns, and every
// rejected line gets one message that names it. Run under the sanitizer build, this is also
// the check that no input reads out of bounds or overflows. STUDYROOM_FUZZ_INPUTS sets how
// many inputs (a bounded number by default, to keep the suite quick).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver/context.h"
#include "app/driver/script_driver.h"
#include "core/registry.h"
#include "game/register_game.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ourScripts() {
    std::vector<std::string> out;
    const fs::path tests = fs::path(STUDYROOM_TEST_DATA_DIR).parent_path();
    for (const char* folder : {"scripts", "probe_scripts"})
        for (const auto& e : fs::directory_iterator(tests / folder)) {
            if (e.path().extension() != ".txt") continue;
            std::ifstream in(e.path(), std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return out;
}

// One damage of the text, chosen by rng.
void damage(std::string& s, std::mt19937& rng) {
    static const std::vector<std::string> wrongTokens = {"=",
                                                         "!=",
                                                         "<",
                                                         "\"",
                                                         "\"open",
                                                         "and",
                                                         "within",
                                                         "#",
                                                         "-1",
                                                         "1e999",
                                                         "nan",
                                                         "-0",
                                                         "99999999999999999999",
                                                         "2147483648",
                                                         "0x10",
                                                         "Stage.",
                                                         ".0",
                                                         "Stage..x",
                                                         "/",
                                                         "//",
                                                         "GameManager.button.99999999999",
                                                         "set",
                                                         "pref",
                                                         "on",
                                                         "click",
                                                         "frames",
                                                         "\t",
                                                         "\r",
                                                         "pref set K int",
                                                         "until",
                                                         "expect text",
                                                         "BTNType.",
                                                         "Playing.Nope",
                                                         "load",
                                                         "dump"};
    static const std::vector<std::string> badBytes = {"\xC3",        "\xFF",
                                                      "\xFE\xFF",    "\xED\xA0\x80",
                                                      "\xC0\xAF",    "\xF4\x90\x80\x80",
                                                      "\xE2\x82",    std::string("\0", 1),
                                                      "\xEF\xBB\xBF"};
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const std::size_t at = pick(s.size() + 1);
    switch (pick(7)) {
        case 0: {  // a word replaced by a wrong one
            std::size_t end = s.find_first_of(" \n", at);
            if (end == std::string::npos) end = s.size();
            s.replace(at, end - at, wrongTokens[pick(wrongTokens.size())]);
            break;
        }
        case 1:
            s.insert(at, badBytes[pick(badBytes.size())]);
            break;
        case 2: {  // a run of random bytes
            std::string junk(1 + pick(64), '\0');
            for (char& c : junk)
                c = static_cast<char>(pick(256));
            s.insert(at, junk);
            break;
        }
        case 3:  // rarely: a line past the reader's limit
            if (pick(40) == 0) s.insert(at, std::string(app::kMaxScriptLine + pick(100), 'x'));
            break;
        case 4:  // a cut
            s.erase(at, pick(200));
            break;
        case 5:  // a piece repeated
            s.insert(at, s.substr(pick(s.size() + 1), pick(120)));
            break;
        default:  // the end cut off
            s.resize(at);
            break;
    }
}

// The line a message names, or 0 when it is not one message of the form "line N: why", with
// the line's text on a second, indented line. (No std::regex: its matching recurses per
// character, and a message may quote a line of almost a megabyte.)
long namedLine(const std::string& fault) {
    if (fault.rfind("line ", 0) != 0) return 0;
    std::size_t i = 5;
    long line = 0;
    while (i < fault.size() && std::isdigit(static_cast<unsigned char>(fault[i])) && line < 1e9)
        line = line * 10 + (fault[i++] - '0');
    if (fault.compare(i, 2, ": ") != 0) return 0;
    const std::size_t why = i + 2, end = fault.find('\n', why);
    if (end == why || why >= fault.size()) return 0;
    if (end != std::string::npos &&
        (fault.compare(end, 5, "\n    ") != 0 || fault.find('\n', end + 1) != std::string::npos))
        return 0;
    return line;
}

TEST(ScriptReaderFuzzTest, DamagedScriptsAreReadOrRejectedLineByLine) {
    const char* env = std::getenv("STUDYROOM_FUZZ_INPUTS");
    const int inputs = env && *env ? std::atoi(env) : 2500;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    core::Registry registry;
    game::registerGame(registry);
    const app::ScriptContext ctx{&registry, STUDYROOM_SOURCE_DATA_DIR};
    const auto scripts = ourScripts();
    ASSERT_FALSE(scripts.empty());

    int rejected = 0;
    for (int i = 0; i < inputs; ++i) {
        std::string text = scripts[static_cast<std::size_t>(i) % scripts.size()];
        const int damages = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int d = 0; d < damages; ++d)
            damage(text, rng);
        std::istringstream in(text);
        const app::ParsedScript parsed = app::parseScript(in, ctx);

        const long lines = std::count(text.begin(), text.end(), '\n') + 1;
        long lastLine = 0;
        for (const auto& fault : parsed.faults) {
            const long line = namedLine(fault);
            ASSERT_GT(line, 0) << "input " << i
                               << ": not one message naming its line: " << fault.substr(0, 300);
            ASSERT_GT(line, lastLine) << "input " << i << ": two messages for one line";
            ASSERT_LE(line, lines);
            lastLine = line;
        }
        for (const auto& l : parsed.lines)
            ASSERT_TRUE(l.command) << "input " << i << ": line " << l.number << " read as nothing";
        rejected += !parsed.faults.empty();
    }
    EXPECT_GT(rejected, inputs / 4) << "the damage hardly ever made a script wrong";
}

}  // namespace
