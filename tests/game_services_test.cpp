#include "core/game_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/memory_storage.h"
#include "core/prefs.h"
#include "platform/sqlite/sqlite_storage.h"

namespace fs = std::filesystem;

namespace {

// Counts commits per table, and can be told to refuse them.
class CountingStorage : public core::Storage {
  public:
    std::vector<core::StoredEntry> loadAll(const std::string& table) override {
        return inner.loadAll(table);
    }
    bool commit(const std::string& table, const std::vector<core::StoredEntry>& entries) override {
        ++attempts;
        if (refuse) return false;
        commits.push_back(table);
        return inner.commit(table, entries);
    }
    bool inMemory() const override { return true; }

    core::MemoryStorage inner;
    std::vector<std::string> commits;
    bool refuse = false;
    int attempts = 0;  // refused or not
};

class GameServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { log.setEcho(false); }
    core::Log log;
    CountingStorage storage;
};

TEST_F(GameServicesTest, ProgressKeepsTheHighestValueReported) {
    core::LocalGameServices services(storage, log);
    EXPECT_EQ(services.progress("ach"), -1.0);
    services.reportProgress("ach", 37.5);
    services.reportProgress("ach", 200.0);
    services.reportProgress("ach", 100.0);
    services.reportProgress("other", 0.0);
    EXPECT_EQ(services.progress("ach"), 200.0);
    EXPECT_EQ(services.progress("other"), 0.0);
    EXPECT_EQ(services.reportCount("ach"), 3);
    EXPECT_EQ(services.reportCount("never"), 0);
    // Only the reports that raised a value were written, each at once.
    EXPECT_EQ(storage.commits,
              (std::vector<std::string>{"achievements", "achievements", "achievements"}));
}

TEST_F(GameServicesTest, NotANumberIsCountedButNeverKept) {
    core::LocalGameServices services(storage, log);
    services.reportProgress("ach", 50.0);
    services.reportProgress("ach", std::nan(""));
    EXPECT_EQ(services.progress("ach"), 50.0);
    EXPECT_EQ(services.reportCount("ach"), 2);
}

TEST_F(GameServicesTest, ScoresKeepTheBestAndTheLatest) {
    core::LocalGameServices services(storage, log);
    services.reportScore(300, "board");
    services.reportScore(120, "board");
    EXPECT_EQ(services.bestScore("board"), 300);
    EXPECT_EQ(services.lastScore("board"), 120);
    EXPECT_EQ(services.reportCount("board"), 2);
    EXPECT_EQ(services.bestScore("none"), 0);
    EXPECT_EQ(storage.commits, std::vector<std::string>{"scores"});
}

TEST_F(GameServicesTest, ReportsCountWithoutActivationOrSignIn) {
    core::LocalGameServices services(storage, log);
    ASSERT_FALSE(services.isActivated());
    ASSERT_FALSE(services.isSignedIn());
    services.reportProgress("ach", 100.0);
    services.reportScore(5, "board");
    core::LocalGameServices reopened(storage, log);
    EXPECT_EQ(reopened.progress("ach"), 100.0);
    EXPECT_EQ(reopened.bestScore("board"), 5);
}

TEST_F(GameServicesTest, SignInAnswersOnceFromTheNextPump) {
    core::LocalGameServices services(storage, log);
    services.activate(true);
    std::vector<bool> answers;
    services.signIn([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty()) << "never inside signIn";
    EXPECT_FALSE(services.isSignedIn());
    services.pump();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(services.isSignedIn());
    services.pump();
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(GameServicesTest, SignInFromACallbackIsAnsweredOnTheFollowingPump) {
    core::LocalGameServices services(storage, log);
    services.activate(false);
    int inner = 0;
    services.signIn([&](bool) { services.signIn([&](bool) { ++inner; }); });
    services.pump();
    EXPECT_EQ(inner, 0);
    services.pump();
    EXPECT_EQ(inner, 1);
}

TEST_F(GameServicesTest, SignOutBeforeActivationIsRefused) {
    core::LocalGameServices services(storage, log);
    services.signIn([](bool) {});
    services.pump();
    services.signOut();
    EXPECT_TRUE(services.isSignedIn());
    EXPECT_TRUE(log.has("sign-out refused"));
    services.activate(false);
    services.signOut();
    EXPECT_FALSE(services.isSignedIn());
}

TEST_F(GameServicesTest, DebugLoggingFollowsActivation) {
    core::LocalGameServices services(storage, log);
    services.reportScore(1, "board");
    EXPECT_FALSE(log.has("board"));
    services.activate(true);
    services.reportScore(2, "board");
    EXPECT_TRUE(log.has("game services: score board 2"));
}

TEST_F(GameServicesTest, LeaderboardRequestWaitsForTheOverlay) {
    core::LocalGameServices services(storage, log);
    EXPECT_FALSE(services.leaderboardRequested());
    services.showLeaderboard("board");
    EXPECT_TRUE(services.leaderboardRequested());
    EXPECT_EQ(services.requestedLeaderboard(), "board");
    services.clearLeaderboardRequest();
    EXPECT_FALSE(services.leaderboardRequested());
}

TEST_F(GameServicesTest, AReportThatCouldNotBeSavedIsSavedByALaterPump) {
    core::LocalGameServices services(storage, log);
    storage.refuse = true;
    services.reportProgress("ach", 100.0);
    EXPECT_TRUE(log.has("could not save achievements"));
    services.pump();
    storage.refuse = false;
    services.pump();
    EXPECT_EQ(core::LocalGameServices(storage, log).progress("ach"), 100.0);
    storage.commits.clear();
    services.pump();
    EXPECT_TRUE(storage.commits.empty()) << "nothing left to save";
}

TEST_F(GameServicesTest, AStoreThatKeepsRefusingIsNotAskedEveryPump) {
    core::LocalGameServices services(storage, log);
    storage.refuse = true;
    services.reportScore(90, "board");
    for (int i = 0; i < 5000; ++i)
        services.pump();
    EXPECT_LT(storage.attempts, 40);
    storage.refuse = false;
    for (int i = 0; i <= 256; ++i)
        services.pump();
    EXPECT_EQ(core::LocalGameServices(storage, log).bestScore("board"), 90);
}

TEST(GameServicesFileTest, AchievementsAndScoresShareThePlayersFileAndSurviveReopening) {
    std::string pattern = (fs::temp_directory_path() / "studyroom-services-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    core::Log log;
    log.setEcho(false);
    const std::int64_t bigScore = 5'000'000'000;
    {
        auto storage = platform::openSqliteStorage(dir.string(), log);
        core::Prefs prefs(*storage, log);
        core::LocalGameServices services(*storage, log);
        prefs.setInt("HighScore", 90);
        prefs.flush();
        services.reportProgress("ach", 62.5);
        services.reportProgress("ach", 12.5);
        services.reportScore(bigScore, "board");
    }
    {
        auto storage = platform::openSqliteStorage(dir.string(), log);
        core::Prefs prefs(*storage, log);
        core::LocalGameServices services(*storage, log);
        EXPECT_EQ(prefs.getInt("HighScore"), 90);
        EXPECT_EQ(services.progress("ach"), 62.5);
        EXPECT_EQ(services.bestScore("board"), bigScore);
        EXPECT_EQ(services.reportCount("ach"), 0) << "counts are per process";
    }
    fs::remove_all(dir);
}

}  // namespace
