// Two whole game sessions at once, each on its own thread with its own engine and store: each
// must end exactly as it ends when it runs alone. Any state shared between sessions (a static
// of the game, a cache, a configuration loaded into a global) shows here as a difference. What
// they may share is the data read once (the scenes and sound recipes), as the service's
// workers share it: a session on it plays as one that reads its own files.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/driver/dump.h"
#include "app/session/shared_data.h"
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
std::string playSession(const Plan& plan, const fs::path& folder, std::latch* together,
                        const app::SharedData* shared = nullptr) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    app::SessionOptions o = testing_support::gameSessionOptions();
    if (shared) {
        o.soundBank = shared->sounds;
        o.scenes = shared->scenes;
    }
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
    EXPECT_EQ(bothA, aloneA);
    EXPECT_EQ(bothB, aloneB);

    const app::SharedData shared = app::SharedData::read(STUDYROOM_SOURCE_DATA_DIR);
    std::string sharedA, sharedB;
    std::latch again(2);
    std::thread sa([&] { sharedA = playSession(a, base / "a", &again, &shared); });
    std::thread sb([&] { sharedB = playSession(b, base / "b", &again, &shared); });
    sa.join();
    sb.join();
    fs::remove_all(base);
    EXPECT_EQ(sharedA, aloneA);
    EXPECT_EQ(sharedB, aloneB);
}

// Every scene of the game, loaded from its file and from the scenes read ahead: the same tree,
// the same values.
TEST(TwoSessions, EverySceneReadAheadLoadsAsItsFileDoes) {
    const app::SharedData shared = app::SharedData::read(STUDYROOM_SOURCE_DATA_DIR);
    int scenes = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(STUDYROOM_SOURCE_DATA_DIR) / "scenes")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ASSERT_NE(shared.scenes->scene(name), nullptr);
        ASSERT_NE(shared.scenes->styled(name), nullptr);
        std::string dumps[2];
        for (int ahead = 0; ahead < 2; ++ahead) {
            app::SessionOptions o = testing_support::gameSessionOptions();
            if (ahead) o.scenes = shared.scenes;
            app::Session session(o);
            session.engine().loadSceneNow(name);
            session.frames(2);
            dumps[ahead] = app::dumpText(session.engine());
        }
        EXPECT_EQ(dumps[1], dumps[0]);
        ++scenes;
    }
    EXPECT_EQ(scenes, 7);
}

}  // namespace
