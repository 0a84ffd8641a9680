// Mutations of the game's own tables (scenario.csv, tutorial.csv, stages.json) and of its
// services file (game-services.json) fed to their readers and checks: lines dropped, doubled,
// swapped and cut, quotes, commas and line breaks strewn about, byte-order marks, runaway lines,
// invalid UTF-8, keys doubled. Every input must either pass or be refused with one-line messages
// that each name the file; nothing may crash, hang or escape as another exception. Run under the
// sanitizer build in CI.
//
//   STUDYROOM_FUZZ_ITERATIONS=N   inputs to try per file (default 1500)
//   STUDYROOM_FUZZ_SEED=S         the first seed (default 1); each input uses seed S + i
// A failing input is written next to the temporary folder and named in the output.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/config_error.h"
#include "game/stage_table_reader.h"
#include "state/gpgs_ids.h"
#include "story/csv_reader.h"
#include "story/story_table.h"
#include "story/tutorial_table.h"

namespace {

namespace fs = std::filesystem;

long long envNumber(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoll(v) : fallback;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}

    std::string mutate(const std::string& original) {
        std::vector<std::string> lines = split(original);
        const int lineMutations = static_cast<int>(pick(4));
        for (int i = 0; i < lineMutations && !lines.empty(); ++i)
            mutateLines(lines);
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + (i + 1 < lines.size() ? breakText() : "");
        const int byteMutations = static_cast<int>(pick(5));
        for (int i = 0; i < byteMutations; ++i)
            mutateBytes(text);
        return text;
    }

  private:
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }

    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> out;
        std::string::size_type at = 0, next;
        while ((next = text.find('\n', at)) != std::string::npos) {
            out.push_back(text.substr(at, next - at));
            at = next + 1;
        }
        out.push_back(text.substr(at));
        return out;
    }

    std::string breakText() {
        static const char* const kBreaks[] = {"\n", "\n", "\n", "\r\n", "\r", "\n\r"};
        return pick(8) == 0 ? kBreaks[pick(6)] : "\n";
    }

    std::string strewn() {
        static const char* const kPieces[] = {
            "\"",      ",",    "\n",       "\r",          ",,,,",
            "\"\"",    "<br>", "<c>",      "\\",          "\xEF\xBB\xBF",
            "\xff",    "\xc3", "\xe2\x82", "\0",          "{",
            "}",       "[",    "]",        ":",           "\"achievement_dog\": \"x\",",
            "\\u0000", "S1",   "1e999",    "-2147483649", "\t"};
        const std::size_t n = sizeof kPieces / sizeof kPieces[0];
        const std::size_t i = pick(n);
        return i == 13 ? std::string(1, '\0') : std::string(kPieces[i]);
    }

    void mutateLines(std::vector<std::string>& lines) {
        const std::size_t at = pick(lines.size());
        switch (pick(8)) {
            case 0:
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 1:
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
                break;
            case 2:
                std::swap(lines[at], lines[pick(lines.size())]);
                break;
            case 3:
                lines[at] = lines[at].substr(0, pick(lines[at].size() + 1));
                break;
            case 4:
                lines[at] = std::string(pick(12), ',');
                break;
            case 5:
                lines[at] = std::string(3990 + pick(20), pick(2) ? 'x' : ',');
                break;
            case 6:
                lines.insert(lines.begin(), "\xEF\xBB\xBF" + lines.front());
                lines.erase(lines.begin() + 1);
                break;
            default:
                for (std::size_t k = 0, n = pick(300); k < n; ++k)
                    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "");
                break;
        }
    }

    void mutateBytes(std::string& text) {
        if (text.empty()) {
            text = strewn();
            return;
        }
        const std::size_t at = pick(text.size());
        switch (pick(4)) {
            case 0:
                text.insert(at, strewn());
                break;
            case 1:
                text[at] = static_cast<char>(pick(256));
                break;
            case 2:
                text.erase(at, 1 + pick(8));
                break;
            default:
                text.resize(at);
                break;
        }
    }

    std::mt19937_64 rng_;
};

// "" when every message is sound, else what is wrong.
std::string judge(const std::vector<std::string>& faults, const std::string& file) {
    for (const std::string& f : faults) {
        if (f.rfind(file + ": ", 0) != 0 && f.rfind(file + " line ", 0) != 0)
            return "a message that does not name the file: " + f;
        if (f.find('\n') != std::string::npos) return "a message of many lines: " + f;
    }
    return {};
}

struct Target {
    const char* file;
    // Runs the reader over TEXT (kept in PATH for readers of files); "" or what is wrong.
    // REFUSED: the input was refused (with sound messages).
    std::function<std::string(const std::string& text, const std::string& path, bool& refused)>
        check;
};

std::string checkTable(const std::string& text, const std::string& path, bool& refused,
                       std::vector<std::string> (*check)(std::string_view, std::string_view)) {
    // The reader the game plays from takes whatever the check lets through, and more.
    for (const story::NumberedRow& r : story::CSVReader::parse(text))
        if (r.line < 2) return "a row on line " + std::to_string(r.line);
    const std::vector<std::string> faults = check(text, path);
    refused = !faults.empty();
    return judge(faults, path);
}

}  // namespace

int main() {
    const long long iterations = envNumber("STUDYROOM_FUZZ_ITERATIONS", 1500);
    const long long firstSeed = envNumber("STUDYROOM_FUZZ_SEED", 1);
    const std::string dataDir = STUDYROOM_SOURCE_DATA_DIR;
    std::string pattern = (fs::temp_directory_path() / "studyroom-table-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "table fuzz: cannot make a temporary folder\n";
        return 1;
    }
    const fs::path work = pattern;

    const Target targets[] = {
        {"scenario.csv",
         [](const std::string& text, const std::string& path, bool& refused) {
             return checkTable(text, path, refused, story::checkStoryTable);
         }},
        {"tutorial.csv",
         [](const std::string& text, const std::string& path, bool& refused) {
             return checkTable(text, path, refused, story::checkTutorialTable);
         }},
        {"game-services.json",
         [](const std::string& text, const std::string& path, bool& refused) {
             std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
             try {
                 state::GPGSIds::load(path);
             } catch (const core::ConfigError& e) {
                 refused = true;
                 return judge({e.what()}, path);
             } catch (const std::exception& e) {
                 return std::string("escaped as another exception: ") + e.what();
             }
             return std::string();
         }},
        {"stages.json",
         [](const std::string& text, const std::string& path, bool& refused) {
             std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
             try {
                 game::readStageTable(path);
             } catch (const core::ConfigError& e) {
                 refused = true;
                 return judge({e.what()}, path);
             } catch (const std::exception& e) {
                 return std::string("escaped as another exception: ") + e.what();
             }
             return std::string();
         }},
    };
    int status = 0;
    for (const Target& t : targets) {
        const std::string original = readFile(fs::path(dataDir) / t.file);
        const std::string path = (work / t.file).string();
        long long refused = 0;
        bool shippedRefused = false;
        if (!t.check(original, path, shippedRefused).empty() || shippedRefused) {
            std::cerr << "table fuzz: the shipped " << t.file << " is refused\n";
            status = 1;
            continue;
        }
        for (long long i = 0; i < iterations; ++i) {
            const std::uint64_t seed = static_cast<std::uint64_t>(firstSeed + i);
            const std::string text = Mutator(seed).mutate(original);
            std::string fault;
            bool wasRefused = false;
            try {
                fault = t.check(text, path, wasRefused);
            } catch (const std::exception& e) {
                fault = std::string("escaped as an exception: ") + e.what();
            }
            refused += wasRefused;
            if (fault.empty()) continue;
            const fs::path keep = fs::temp_directory_path() /
                                  ("studyroom-table-fuzz-" + std::to_string(seed) + "-" + t.file);
            std::ofstream(keep, std::ios::binary) << text;
            std::cerr << "table fuzz: " << t.file << " seed " << seed << ": " << fault
                      << "\n  input kept in " << keep.string() << '\n';
            status = 1;
            break;
        }
        std::cout << "table fuzz: " << t.file << ": " << iterations << " inputs from seed "
                  << firstSeed << ": " << refused
                  << " refused, each with one-line messages naming the file\n";
        // Mutations that never break a table would show nothing.
        if (refused == 0 && iterations > 0) {
            std::cerr << "table fuzz: no " << t.file << " was refused; the mutations do not "
                      << "reach the checks\n";
            status = 1;
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return status;
}
