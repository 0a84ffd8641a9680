// The endless days of a player signed in on a real studyroom-server: each begun on a seed the
// service dealt ahead and kept in the store, its score sent with its replay and kept verified; a
// day begun without one stays on the device, and the score panel says so; a refusal is said in
// the player's words and leaves the store.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/online_scripts.h"
#include "tests/service_processes.h"

namespace {

using namespace service_processes;

// Headless days run faster than real time: the service deals its seeds as if an hour ago, or it
// would refuse every day as arriving sooner than it lasts.
const std::vector<std::string> kFastDays = {"--test-ticket-age", "3600"};

const char* const kOffline = "Played offline: this score stays on this device.";
const char* const kOfflineKorean = "오프라인으로 플레이했어요: 이 기록은 이 기기에만 남아요.";

const char* const kOnASeed = "expect log has \"played on the seed the service dealt\"\n";
const char* const kOnItsOwnSeed = "expect log has \"an endless day begun without a seed\"\n";

std::string sharedIs(const std::string& text) {
    return "expect text Canvas/Score/Shared = \"" + text + "\"\n";
}

// The next endless day, from the game-over panel of the last.
const char* const kRetry =
    "click Canvas/GameOver/Retry\nframes 2\n"
    "until GameManager.state = Gameover within 3600\nframes 2\n";

// The lines an admin command of the server prints.
std::vector<std::string> admin(const fs::path& data, std::vector<std::string> words) {
    std::vector<std::string> argv = {STUDYROOM_SERVER_BINARY, "admin", "--data", data.string()};
    argv.insert(argv.end(), words.begin(), words.end());
    Child c(argv);
    std::vector<std::string> lines;
    std::string l;
    while (c.line(l))
        lines.push_back(l);
    c.wait();
    return lines;
}

// The scores the store keeps for a player by name: each one's number, then its line.
std::vector<std::string> scoresOf(const fs::path& data, const std::string& name) {
    std::vector<std::string> found = admin(data, {"find", name});
    if (found.size() != 1) return {};
    return admin(data, {"scores", found[0].substr(0, found[0].find('\t'))});
}

class DealtSeeds : public GameFolders {};

TEST_F(DealtSeeds, EachSignedInDayIsPlayedOnANewSeedAndKeptWithItsReplay) {
    Server server(dir / "server", 0, kFastDays);
    ASSERT_GT(server.port(), 0);
    GameRun r = runGame(dir / "mina",
                        script("mina", signIn("Mina") + "settle\n" + kGenuineEndlessDay +
                                           "settle\nframes 1\n" + sharedIs("") + kOnASeed +
                                           "expect text Canvas/Score/NewBest = \"New best of all "
                                           "time!\"\n" +
                                           kRetry + "settle\nframes 1\n" + sharedIs("")),
                        server.url());
    ASSERT_EQ(r.status, 0) << r.output;

    // Both days are kept, each with the replay it was sent with, each from a seed of its own.
    const std::vector<std::string> scores = scoresOf(dir / "server", "Mina");
    ASSERT_EQ(scores.size(), 2u);
    httplib::Client c("127.0.0.1", server.port());
    std::set<std::string> starts;
    for (const std::string& line : scores) {
        auto res = c.Get("/v1/replays/" + line.substr(0, line.find('\t')));
        ASSERT_TRUE(res && res->status == 200) << line;
        const nlohmann::json start =
            nlohmann::json::parse(res->body.substr(0, res->body.find('\n')));
        EXPECT_EQ(start["stage"], 10);
        starts.insert(start["random"].dump());
    }
    EXPECT_EQ(starts.size(), 2u);
    const nlohmann::json b = board(server);
    ASSERT_EQ(b["rows"].size(), 1u) << b.dump();
    EXPECT_EQ(b["rows"][0]["name"], "Mina");
    EXPECT_TRUE(b["rows"][0].contains("replay")) << b.dump();
}

// Signed out, or with no seed in hand good for a whole day: the day keeps the game's own seed,
// the panel says so in the player's language, and the shared board never hears of it.
TEST_F(DealtSeeds, ADayBegunWithoutASeedInHandStaysOnTheDevice) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* lang;
        std::string script;
    };
    std::vector<std::string> shortSeeds = kFastDays;
    shortSeeds.insert(shortSeeds.end(), {"--ticket-seconds", "1800"});
    const Case cases[] = {
        {"signed out, on a device in Korean", kFastDays, "ko",
         std::string("settle\n") + kGenuineEndlessDay + "frames 1\n" + sharedIs(kOfflineKorean)},
        {"signed in, the service's seeds good for less than an hour", shortSeeds, "en",
         signIn("Mina") + "settle\n" + kGenuineEndlessDay + "settle\nframes 1\n" +
             sharedIs(kOffline)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "server");
        fs::remove_all(dir / "mina");
        Server server(dir / "server", 0, c.options);
        ASSERT_GT(server.port(), 0);
        GameRun r =
            runGame(dir / "mina", script("mina", c.script + kOnItsOwnSeed), server.url(), c.lang);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(board(server)["total"], 0) << board(server).dump();
    }
}

// The day begun while the service is stopped stays offline after it is back: its score is never
// sent. The next day, with the seed dealt meanwhile, is shared.
TEST_F(DealtSeeds, ADayBegunWhileTheServiceIsStoppedIsNotSentOnceItIsBack) {
    const int port = freePort();
    Child game(gameArgs(
        dir / "mina",
        script("mina", signIn("Mina") + kGenuineEndlessDay + "frames 1\n" + sharedIs(kOffline) +
                           "print Stage.stageDifficulty\nsettle\nframes 1\n" + sharedIs(kOffline) +
                           kRetry + "settle\nframes 1\n" + sharedIs("")),
        "http://127.0.0.1:" + std::to_string(port)));
    std::string seen;
    ASSERT_TRUE(game.waitFor("10", &seen)) << seen;
    Server server(dir / "server", port, kFastDays);
    ASSERT_EQ(server.port(), port);
    EXPECT_EQ(game.wait(), 0) << game.rest();
    EXPECT_EQ(scoresOf(dir / "server", "Mina").size(), 1u);
    const nlohmann::json b = board(server);
    ASSERT_EQ(b["rows"].size(), 1u) << b.dump();
    EXPECT_TRUE(b["rows"][0].contains("replay")) << b.dump();
}

// A refusal ends the report (the store lets it go: `settle` waits for every report) and the
// panel says why; nothing reaches the board.
TEST_F(DealtSeeds, ARefusedScoreSaysWhyAndLeavesTheStore) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* logged;
        const char* says;
    };
    std::vector<std::string> otherVersion = kFastDays;
    otherVersion.insert(otherVersion.end(), {"--test-game-version", "0123456789abcdef"});
    const Case cases[] = {
        {"a day that arrives sooner than it lasts",
         {},
         "refused: 425 ",
         "Score not accepted: it arrived sooner than the day lasted."},
        {"a service of another version of the game", otherVersion, "refused: 426 ",
         "Update the game: the shared board takes days of the newest version only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "server");
        fs::remove_all(dir / "mina");
        Server server(dir / "server", 0, c.options);
        ASSERT_GT(server.port(), 0);
        GameRun r = runGame(
            dir / "mina",
            script("mina", signIn("Mina") + "settle\n" + kGenuineEndlessDay + "settle\nframes 1\n" +
                               sharedIs(c.says) + "expect log has \"" + c.logged + "\"\n"),
            server.url());
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(board(server)["total"], 0);
    }
}

// A copy of the player's folder (a backup put back) holds the seed a day was already played on:
// the service takes it once, and the copy's day is refused as a seed used already.
TEST_F(DealtSeeds, ASeedPutBackFromABackupServesOneDayOnly) {
    Server server(dir / "server", 0, kFastDays);
    ASSERT_GT(server.port(), 0);
    GameRun in = runGame(dir / "mina", script("in", signIn("Mina") + "settle\n"), server.url());
    ASSERT_EQ(in.status, 0) << in.output;
    fs::copy(dir / "mina", dir / "backup", fs::copy_options::recursive);
    const std::string day = signIn("Mina", false) + kGenuineEndlessDay + "settle\nframes 1\n";
    GameRun first = runGame(dir / "mina", script("first", day + sharedIs("")), server.url());
    ASSERT_EQ(first.status, 0) << first.output;
    GameRun again = runGame(
        dir / "backup",
        script("again", day + sharedIs("Score not accepted: this day's ticket was used already.") +
                            "expect log has \"refused: 409 \"\n"),
        server.url());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(scoresOf(dir / "server", "Mina").size(), 1u);
}

}  // namespace
