// Two whole game sessions at once, each on its own thread with its own engine and store: each
// must end exactly as it ends when it runs alone. Any state shared between sessions (a static
// of the game, a cache, a configuration loaded into a global) shows here as a difference.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/driver/dump.h"
#include "bench/day_bot.h"
#include "save/keys.h"
#include "tests/game_session.h"

namespace fs = std::filesystem;

namespace {

struct Plan {
    int stage;
    std::uint64_t seed;
    int frames;  // per day; the session plays two days
};

// Everything a session leaves: the scene and every class-wide value as the dump shows them,
// and what its store holds of the day's results.
std::string playSession(const Plan& plan, const fs::path& folder, std::latch* together) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    app::SessionOptions o = testing_support::gameSessionOptions();
    o.seed = plan.seed;
    o.saveDir = folder.string();
    o.stage = plan.stage;
    app::Session session(o);
    if (together) together->arrive_and_wait();
    std::string out;
    for (int day = 0; day < 2; ++day) {
        session.engine().loadSceneNow("InGame");
        session.step();
        bench_day::Bot bot(session.engine());
        for (int f = 0; f < plan.frames && bot.beforeFrame(); ++f)
            session.step();
        out += "day " + std::to_string(day) + " ended at " +
               std::to_string(session.engine().time()) + "\n";
        out += app::dumpText(session.engine());
    }
    session.flush();
    const core::Prefs& prefs = session.prefs();
    for (const save::RealKey& k :
         {save::kStudyTime, save::kComTime, save::kDrawTime, save::kPhoneTime, save::kSleepTime})
        out += std::string(k.name) + "=" + std::to_string(save::read(prefs, k)) + "\n";
    out += "meals=" + std::to_string(save::read(prefs, save::kMeal)) + "\n";
    out += "stage=" + save::read(prefs, save::stageClear(plan.stage == 10 ? 1 : plan.stage)) + "\n";
    return out;
}

TEST(TwoSessions, TwoDaysOnTwoThreadsEachEndAsTheyDoAlone) {
    const fs::path base =
        fs::temp_directory_path() / ("studyroom-two-" + std::to_string(::getpid()));
    // A story stage and the endless mode: different rows, ramps and stage flags.
    const Plan a{3, 11, 60 * 90};
    const Plan b{10, 29, 60 * 90};
    const std::string aloneA = playSession(a, base / "a", nullptr);
    const std::string aloneB = playSession(b, base / "b", nullptr);
    ASSERT_NE(aloneA, aloneB);

    std::string bothA, bothB;
    std::latch together(2);
    std::thread ta([&] { bothA = playSession(a, base / "a", &together); });
    std::thread tb([&] { bothB = playSession(b, base / "b", &together); });
    ta.join();
    tb.join();
    fs::remove_all(base);
    EXPECT_EQ(bothA, aloneA);
    EXPECT_EQ(bothB, aloneB);
}

}  // namespace
