#include "services/game_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <optional>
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
    // Only the first report beat anything: the player's bests and the device's best.
    EXPECT_EQ(storage.commits, (std::vector<std::string>{"leaderboard", "scores"}));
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

TEST_F(GameServicesTest, TheFirstSignInAsksForANameAndLaterOnesDoNot) {
    core::LocalGameServices services(storage, log, "mina");
    services.activate(true);
    std::vector<bool> answers;
    services.signIn([&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(services.namePromptOpen());
    EXPECT_EQ(services.promptText(), "mina") << "the system's user name is offered";
    services.pump();
    EXPECT_TRUE(answers.empty()) << "nothing is answered while the prompt waits";
    services.confirmNamePrompt();
    EXPECT_TRUE(answers.empty()) << "never inside the prompt's answer";
    services.pump();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(services.isSignedIn());
    EXPECT_EQ(services.playerName(), "mina");
    services.signIn([&](bool ok) { answers.push_back(ok); });
    EXPECT_FALSE(services.namePromptOpen()) << "signed in, the name is known";
    services.pump();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    // After signing out the next player may be another: asked again, the kept name offered.
    services.signOut();
    services.signIn([&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(services.namePromptOpen());
    EXPECT_EQ(services.promptText(), "mina");
    services.typeText("Jun\n");
    services.pump();
    EXPECT_EQ(services.playerName(), "Jun");
    // The name is kept with the player's progress.
    core::LocalGameServices reopened(storage, log, "someone else");
    EXPECT_FALSE(reopened.isSignedIn());
    EXPECT_EQ(reopened.playerName(), "Jun");
    EXPECT_TRUE(reopened.hasChosenName());
}

TEST_F(GameServicesTest, TypedTextEditsTheOfferedName) {
    struct Case {
        const char* typed;
        const char* shown;
        bool stillOpen;
    };
    const Case cases[] = {
        {"", "mina", true},
        {"J", "J", true},  // typing replaces the offered name
        {"\b", "", true},  // so does erasing it
        {"Jo\bi", "Ji", true},
        {"\xed\x95\x9c\xea\xb8\x80\b", "\xed\x95\x9c", true},  // one whole letter erased
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop", true},
        {"a\tb\x01"
         "c",
         "abc", true},
        {"   \n", "", true},                       // a blank name is not taken, and its spaces go
        {"\xe3\x80\x80\xe3\x80\x80\n", "", true},  // ideographic spaces too
        {"   abcdefghijklmnop", "   abcdefghijklmnop", true},  // leading spaces do not count
        {"  Jo  \n", "Jo", false},
        {"Jo\xe2\x80\xaeoj", "Jooj", true},  // no right-to-left override
        {"abcdefghijklmno\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9z",
         "abcdefghijklmno\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9", true},
        {"Jo\n", "Jo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        core::MemoryStorage fresh;
        core::LocalGameServices services(fresh, log, "mina");
        services.signIn([](bool) {});
        services.typeText(c.typed);
        EXPECT_EQ(services.promptText(), c.shown);
        EXPECT_EQ(services.namePromptOpen(), c.stillOpen);
        EXPECT_EQ(services.wantsText(), c.stillOpen);
    }
}

TEST_F(GameServicesTest, ARefusedNameSaysWhyInBothLanguagesUntilTheNextKey) {
    core::LocalGameServices services(storage, log, "mina");
    services.signIn([](bool) {});
    services.typeText("\xe3\x80\x80 \n");
    ASSERT_TRUE(services.namePromptOpen());
    EXPECT_EQ(services.promptText(), "");
    EXPECT_EQ(services.promptError().english, "Please type a name.");
    EXPECT_FALSE(services.promptError().korean.empty());
    services.typeText("J");
    EXPECT_TRUE(services.promptError().empty());
    services.typeText("o\n");
    EXPECT_FALSE(services.namePromptOpen());
    EXPECT_EQ(services.playerName(), "Jo");
}

// Every other way a name arrives keeps to the same rule as a typed one.
TEST_F(GameServicesTest, NamesFromTheSystemAndTheStoreKeepToTheNameRule) {
    const std::string longName(1 << 20, 'x');
    struct Case {
        const char* what;
        std::string offered;
        std::optional<std::string> stored;
        std::string playerName;
        bool chosen;
    };
    const Case cases[] = {
        {"a plain account", "mina", std::nullopt, "mina", false},
        {"an account with a tab", "Family computer\tin the living room", std::nullopt, "player",
         false},
        {"a long account name is cut", "Administrator of the house", std::nullopt,
         "Administrator of", false},
        {"a blank account name", "\xe3\x80\x80", std::nullopt, "player", false},
        {"a stored name", "mina", "Jun", "Jun", true},
        {"a stored name of ideographic spaces", "mina", "\xe3\x80\x80\xe3\x80\x80", "mina", false},
        {"a stored megabyte", "mina", longName, "mina", false},
        {"a stored name a little too long", "mina", std::string(20, 'y'), std::string(16, 'y'),
         true},
        {"a stored name with a line break", "mina", "Ju\nn", "mina", false},
        {"a stored decomposed name", "mina", "Rene\xcc\x81", "Ren\xc3\xa9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::MemoryStorage fresh;
        if (c.stored) fresh.commit("player", {{"name", *c.stored}});
        core::LocalGameServices services(fresh, log, c.offered);
        EXPECT_EQ(services.playerName(), c.playerName);
        EXPECT_EQ(services.hasChosenName(), c.chosen);
        services.signIn([](bool) {});
        EXPECT_EQ(services.namePromptOpen(), !c.chosen);
        if (!c.chosen) {
            EXPECT_EQ(services.promptText(), c.playerName) << "what is offered";
        }
    }
}

TEST_F(GameServicesTest, ACancelledNamePromptFailsTheSignIn) {
    core::LocalGameServices services(storage, log, "mina");
    std::vector<bool> answers;
    services.signIn([&](bool ok) { answers.push_back(ok); });
    services.signIn([&](bool ok) { answers.push_back(ok); });
    services.cancelNamePrompt();
    services.pump();
    EXPECT_EQ(answers, (std::vector<bool>{false, false})) << "one prompt answers both";
    EXPECT_FALSE(services.isSignedIn());
    EXPECT_FALSE(services.hasChosenName());
    EXPECT_EQ(services.playerName(), "mina");
    services.typeText("x\n");
    EXPECT_FALSE(services.hasChosenName()) << "typing reaches no closed prompt";
}

TEST_F(GameServicesTest, SignInFromACallbackIsAnsweredOnTheFollowingPump) {
    core::LocalGameServices services(storage, log);
    services.activate(false);
    services.signIn([](bool) {});
    services.confirmNamePrompt();
    services.pump();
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
    services.confirmNamePrompt();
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
    // A few dozen rounds of attempts, one commit per table, instead of one round per pump.
    EXPECT_LT(storage.attempts, 200);
    storage.refuse = false;
    for (int i = 0; i <= 256; ++i)
        services.pump();
    EXPECT_EQ(core::LocalGameServices(storage, log).bestScore("board"), 90);
}

// A calendar in whole days from a fixed Monday, so that no time zone moves a boundary.
struct FakeClock {
    std::int64_t now = 0;
    core::ServicesClock clock() {
        return {[this] { return now; }, [](std::int64_t t) { return t / 86400; }};
    }
};
constexpr std::int64_t kMonday = 20458LL * 86400;  // 2026-01-05, a Monday, at 00:00
constexpr std::int64_t kHour = 3600, kDay = 86400;

std::vector<std::pair<std::string, std::int64_t>> names(const std::vector<core::BoardRow>& rows) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& r : rows)
        out.emplace_back(r.player, r.entry.score);
    return out;
}

TEST_F(GameServicesTest, AReportCountsForEverySpanWhoseBestItBeats) {
    FakeClock fake;
    fake.now = kMonday + 10 * kHour;
    core::LocalGameServices services(storage, log, "mina", fake.clock());
    services.reportScore(300, "board");  // Monday: best of every span
    fake.now = kMonday + 2 * kDay;
    services.reportScore(120, "board");  // Wednesday: only today's
    fake.now = kMonday + 8 * kDay;
    services.reportScore(200, "board");  // next Tuesday: today's and the week's, not all time
    using S = core::Span;
    struct Case {
        S span;
        std::int64_t at;
        std::vector<std::int64_t> scores;
    };
    const Case cases[] = {
        {S::Today, kMonday + 8 * kDay, {200}},
        {S::Week, kMonday + 8 * kDay, {200}},
        {S::AllTime, kMonday + 8 * kDay, {300}},
        {S::Today, kMonday + 9 * kDay, {}},  // a new day starts empty
        {S::Week, kMonday + 13 * kDay, {200}},
        {S::Week, kMonday + 14 * kDay, {}},  // the next Monday starts a new week
        {S::AllTime, kMonday + 400 * kDay, {300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.span));
        SCOPED_TRACE(c.at);
        fake.now = c.at;
        std::vector<std::int64_t> scores;
        for (const auto& row : services.leaderboardRows("board", c.span))
            scores.push_back(row.entry.score);
        EXPECT_EQ(scores, c.scores);
    }
    // The spans survive reopening, with the date each best was set.
    fake.now = kMonday + 8 * kDay;
    core::LocalGameServices reopened(storage, log, "mina", fake.clock());
    auto all = reopened.leaderboardRows("board", S::AllTime);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].entry.setAt, kMonday + 10 * kHour);
    EXPECT_TRUE(all[0].mine);
    EXPECT_EQ(reopened.leaderboardRows("board", S::Today).at(0).entry.score, 200);
}

TEST_F(GameServicesTest, PlayersOfTheDeviceRankByScoreAndTiesByWhoGotThereFirst) {
    FakeClock fake;
    fake.now = kMonday + kHour;
    {
        core::LocalGameServices services(storage, log, "ann", fake.clock());
        services.reportScore(150, "board");
    }
    for (const char* who : {"bo", "cy", "di"}) {
        // More players of one device, each under the name of his own account.
        core::LocalGameServices services(storage, log, who, fake.clock());
        services.reportScore(std::string(who) == "di" ? 90 : 150, "board");
        fake.now += 1;  // bo and cy tie with ann a second apart
    }
    core::LocalGameServices services(storage, log, "di", fake.clock());
    auto rows = services.leaderboardRows("board", core::Span::AllTime);
    EXPECT_EQ(names(rows), (std::vector<std::pair<std::string, std::int64_t>>{
                               {"ann", 150}, {"bo", 150}, {"cy", 150}, {"di", 90}}));
    EXPECT_EQ(rows[3].rank, 4);
    EXPECT_TRUE(rows[3].mine);
    EXPECT_FALSE(rows[0].mine);
}

TEST(LocalBoardTest, TheDisplayShowsTheTopAndTheRowsAroundThePlayer) {
    struct Case {
        int players;
        int mine;                // 1-based rank of the player, 0: not on the board
        std::vector<int> ranks;  // 0 marks the gap
    };
    const Case cases[] = {
        {1, 1, {1}},
        {3, 0, {1, 2, 3}},
        {8, 2, {1, 2, 3, 4, 5}},
        {8, 6, {1, 2, 3, 4, 5, 6, 7}},
        {9, 7, {1, 2, 3, 4, 5, 6, 7, 8}},
        {12, 9, {1, 2, 3, 4, 5, 0, 8, 9, 10}},
        {12, 12, {1, 2, 3, 4, 5, 0, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        SCOPED_TRACE(c.mine);
        std::vector<core::BoardRow> all;
        for (int i = 1; i <= c.players; ++i)
            all.push_back({i, "p" + std::to_string(i), {}, i == c.mine, {}});
        std::vector<int> ranks;
        for (const auto& r : core::visibleRows(all, 5))
            ranks.push_back(r.rank);
        EXPECT_EQ(ranks, c.ranks);
    }
}

TEST(GameServicesPercentTest, TheStoredTextReadsBackAsTheSameReal) {
    for (double pct : {0.0, 37.5, 99.83333333333333, 8589934500.0, 1e300, -2.5}) {
        SCOPED_TRACE(pct);
        auto back = core::storedPercent(core::percentText(pct));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, pct);
    }
    EXPECT_EQ(core::storedPercent(core::StoredValue(62.5f)), 62.5) << "older files kept floats";
    EXPECT_FALSE(core::storedPercent(core::StoredValue(std::string("12abc"))));
    EXPECT_FALSE(core::storedPercent(core::StoredValue(std::int32_t{3})));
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
        // A 32-bit real would bring this back as 8589934592.
        services.reportProgress("big", 8589934500.0);
    }
    {
        auto storage = platform::openSqliteStorage(dir.string(), log);
        core::Prefs prefs(*storage, log);
        core::LocalGameServices services(*storage, log);
        EXPECT_EQ(prefs.getInt("HighScore"), 90);
        EXPECT_EQ(services.progress("ach"), 62.5);
        EXPECT_EQ(services.bestScore("board"), bigScore);
        EXPECT_EQ(services.progress("big"), 8589934500.0);
        EXPECT_EQ(services.reportCount("ach"), 0) << "counts are per process";
    }
    fs::remove_all(dir);
}

TEST_F(GameServicesTest, AFileFromBeforeThePlayersKeepsItsProgressAndBest) {
    // What older versions wrote: progress as 32-bit reals, the best score alone.
    storage.inner.commit("achievements", {{"ach", 62.5f}});
    storage.inner.commit("scores", {{"board", std::string("240")}});
    core::LocalGameServices services(storage, log, "mina");
    EXPECT_EQ(services.progress("ach"), 62.5);
    EXPECT_EQ(services.bestScore("board"), 240);
    auto rows = services.leaderboardRows("board", core::Span::AllTime);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry.score, 240);
    EXPECT_EQ(rows[0].entry.setAt, 0) << "no date is made up";
    services.reportScore(100, "board");
    EXPECT_EQ(core::LocalGameServices(storage, log, "mina")
                  .leaderboardRows("board", core::Span::AllTime)
                  .at(0)
                  .entry.score,
              240)
        << "the old best still has to be beaten";
}

}  // namespace
