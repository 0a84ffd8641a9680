// Mutations of real recorded days fed to the replay reader: flipped and dropped bytes, cut-off
// files, lines moved, doubled or dropped, numbers made huge, negative or fractional, keys
// renamed, values of the wrong kind. Every input must either be read or refused with a
// message naming its line; nothing may crash or escape as an exception. What is read must
// write back to a file that reads as the same replay, and some of what is read is played, which
// must end (its steps are bounded) with a verdict. Run under the sanitizer build in CI.
//
//   STUDYROOM_FUZZ_ITERATIONS=N   inputs to try (default 3000)
//   STUDYROOM_FUZZ_SEED=S         the first seed (default 1)
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/session/replay_day.h"
#include "game/register_game.h"
#include "replay/format.h"
#include "tests/replay_days/record_day.h"

namespace {

long long envNumber(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoll(v) : fallback;
}

std::string recordDay(int stage, std::uint64_t seed, std::int64_t steps) {
    return replay::writeReplay(replay_days::recordDay(stage, seed, steps));
}

class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}
    std::size_t pick(std::size_t n) { return n == 0 ? 0 : rng_() % n; }

    std::string mutate(std::string text) {
        int n = 1 + static_cast<int>(pick(3));
        for (int i = 0; i < n; ++i)
            one(text);
        return text;
    }

  private:
    void one(std::string& t) {
        if (t.empty()) return;
        static const char* const kNumbers[] = {
            "-1",   "0",     "1e308", "-1e308", "1.5", "99999999999", "18446744073709551616",
            "null", "\"7\"", "[]"};
        static const char* const kWords[] = {"\"click\"", "\"touch\"", "\"key\"",     "\"pointer\"",
                                             "\"kept\"",  "\"scene\"", "\"outcome\"", "\"ended\"",
                                             "\"real\"",  "\"text\"",  "\"Q\""};
        switch (pick(9)) {
            case 0:  // a byte changed
                t[pick(t.size())] = static_cast<char>(pick(256));
                break;
            case 1:  // cut off
                t.resize(pick(t.size()));
                break;
            case 2: {  // a line dropped or doubled
                auto lines = split(t);
                std::size_t i = pick(lines.size());
                if (pick(2))
                    lines.erase(lines.begin() + static_cast<long>(i));
                else
                    lines.insert(lines.begin() + static_cast<long>(i), lines[i]);
                t = join(lines);
                break;
            }
            case 3: {  // two lines swapped
                auto lines = split(t);
                std::swap(lines[pick(lines.size())], lines[pick(lines.size())]);
                t = join(lines);
                break;
            }
            case 4:
            case 5: {  // a number replaced
                std::size_t at = t.find_first_of("0123456789", pick(t.size()));
                if (at == std::string::npos) break;
                std::size_t end = t.find_first_not_of("0123456789.e-", at);
                t.replace(at, (end == std::string::npos ? t.size() : end) - at,
                          kNumbers[pick(std::size(kNumbers))]);
                break;
            }
            case 6: {  // a quoted word replaced
                std::size_t at = t.find('"', pick(t.size()));
                if (at == std::string::npos) break;
                std::size_t end = t.find('"', at + 1);
                if (end == std::string::npos) break;
                t.replace(at, end - at + 1, kWords[pick(std::size(kWords))]);
                break;
            }
            case 7:  // deep nesting
                t.insert(pick(t.size()), std::string(pick(200), '['));
                break;
            default:  // a piece doubled
            {
                std::size_t at = pick(t.size());
                t.insert(at, t.substr(at, pick(64)));
            }
        }
    }
    static std::vector<std::string> split(const std::string& t) {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < t.size()) {
            std::size_t end = t.find('\n', at);
            if (end == std::string::npos) end = t.size();
            out.push_back(t.substr(at, end - at));
            at = end + 1;
        }
        if (out.empty()) out.emplace_back();
        return out;
    }
    static std::string join(const std::vector<std::string>& lines) {
        std::string t;
        for (const auto& l : lines)
            t += l + '\n';
        return t;
    }
    std::mt19937_64 rng_;
};

}  // namespace

int main() {
    const long long iterations = envNumber("STUDYROOM_FUZZ_ITERATIONS", 3000);
    const auto seed = static_cast<std::uint64_t>(envNumber("STUDYROOM_FUZZ_SEED", 1));
    const std::vector<std::string> bases = {recordDay(1, 3, 2400), recordDay(10, 4, 2400)};
    long long read = 0, refused = 0, played = 0;
    for (long long i = 0; i < iterations; ++i) {
        Mutator m(seed + static_cast<std::uint64_t>(i));
        std::string text = m.mutate(bases[m.pick(bases.size())]);
        replay::ReadResult r;
        try {
            r = replay::readReplay(text);
        } catch (const std::exception& e) {
            std::cerr << "input " << i << ": the reader threw " << e.what() << '\n';
            std::ofstream("replay_fuzz_failure.txt", std::ios::binary) << text;
            return 1;
        }
        if (!r.replay) {
            ++refused;
            if (r.error.rfind("line ", 0) != 0 && r.error.rfind("an input at step", 0) != 0 &&
                r.error.rfind("the replay is", 0) != 0) {
                std::cerr << "input " << i << ": a refusal that names no place: " << r.error
                          << '\n';
                return 1;
            }
            continue;
        }
        ++read;
        replay::ReadResult again = replay::readReplay(replay::writeReplay(*r.replay));
        if (!again.replay || replay::writeReplay(*again.replay) != replay::writeReplay(*r.replay)) {
            std::cerr << "input " << i
                      << ": what was read does not read back alike: " << again.error << '\n';
            std::ofstream("replay_fuzz_failure.txt", std::ios::binary) << text;
            return 1;
        }
        // Playing is the slow part: every tenth replay that is read, if it is not longer than a
        // real one.
        if (read % 10 == 0 && r.replay->outcome.steps <= 4000) {
            app::replayDay(*r.replay, STUDYROOM_SOURCE_DATA_DIR, game::registerGame);
            ++played;
        }
    }
    std::cout << iterations << " inputs: " << read << " read, " << refused << " refused, " << played
              << " played\n";
    return 0;
}
