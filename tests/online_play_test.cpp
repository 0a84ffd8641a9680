// The headless game as a client of a real studyroom-server on loopback: it signs in, plays an
// endless day and the board shows it; two players on two data folders see each other; the score
// of a day begun on a seed in hand, made while the service is down or left queued by a game
// killed with -9, arrives later, once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "tests/cutting_proxy.h"
#include "tests/online_scripts.h"
#include "tests/service_processes.h"

namespace {

using namespace service_processes;

// An endless day lost at the given clock: the day's score is its seconds.
std::string endlessDay(int minute, int second) {
    return "set Stage.stageDifficulty 10\nload InGame\nframes 1\n"
           "set TimeSystem.timeMinute " +
           std::to_string(minute) + "\nset TimeSystem.timeSecond " + std::to_string(second) +
           "\nset StressUI.StressNum 1000000\nuntil shown Canvas/Score within 3\n";
}

std::string newBest(const std::string& span) {
    return "expect text Canvas/Score/NewBest = \"New best " + span + "!\"\n";
}

std::string openBoard() {
    return "load Challenge\nframes 1\nclick Canvas/Services/Leaderboard\nframes 1\nsettle\n"
           "frames 1\nexpect shown GameServices/Leaderboard\n";
}

// Another span of the board, as the service answers it.
std::string span(const std::string& tab) {
    return "click GameServices/Leaderboard/Tabs/" + tab + "\nframes 1\nsettle\nframes 1\n";
}

std::string rowIs(int row, const std::string& name) {
    return "expect text GameServices/Leaderboard/Rows/Row" + std::to_string(row) + "/Name = \"" +
           name + "\"\n";
}

class OnlinePlayTest : public GameFolders {};

TEST_F(OnlinePlayTest, SignsInPlaysAnEndlessDayAndTheBoardShowsIt) {
    // The achievements list asks the service too, and says nothing once it has answered.
    const std::string achievements =
        "click GameServices/Leaderboard/Close\nframes 1\nclick Canvas/Services/Achievements\n"
        "frames 1\nexpect text GameServices/Achievements/Notice = \"Asking the service…\"\n"
        "settle\nframes 1\nexpect text GameServices/Achievements/Notice = \"\"\n";
    Server server(dir / "server");
    ASSERT_GT(server.port(), 0);
    GameRun r = runGame(
        dir / "mina",
        script("mina", signIn("Mina") + "settle\n" + endlessDay(1, 5) + "settle\nframes 1\n" +
                           newBest("of all time") + openBoard() + rowIs(0, "Mina") +
                           "expect text GameServices/Leaderboard/"
                           "Notice = \"Your rank: 1 of 1\"\n" +
                           achievements),
        server.url());
    ASSERT_EQ(r.status, 0) << r.output;
    const nlohmann::json b = board(server);
    ASSERT_EQ(b["rows"].size(), 1u) << b.dump();
    EXPECT_EQ(b["rows"][0]["name"], "Mina");
    EXPECT_EQ(b["rows"][0]["score"], 65);
}

TEST_F(OnlinePlayTest, TwoPlayersOnTwoDataFoldersSeeEachOther) {
    Server server(dir / "server");
    ASSERT_GT(server.port(), 0);
    GameRun mina = runGame(
        dir / "mina", script("mina", signIn("Mina") + "settle\n" + endlessDay(1, 5) + "settle\n"),
        server.url());
    ASSERT_EQ(mina.status, 0) << mina.output;
    // Joon does better: he is first and Mina second, on his own device's display.
    GameRun joon =
        runGame(dir / "joon",
                script("joon", signIn("Joon") + "settle\n" + endlessDay(2, 5) + "settle\n" +
                                   openBoard() + rowIs(0, "Joon") + rowIs(1, "Mina") +
                                   "expect text GameServices/Leaderboard/Notice = "
                                   "\"Your rank: 1 of 2\"\n" +
                                   span("Week") + rowIs(0, "Joon") + rowIs(1, "Mina") +
                                   span("Today") + rowIs(0, "Joon") + rowIs(1, "Mina")),
                server.url());
    ASSERT_EQ(joon.status, 0) << joon.output;
    // And Mina, back on her device, sees Joon above her.
    GameRun again = runGame(
        dir / "mina",
        script("again", signIn("Mina", false) + openBoard() + rowIs(0, "Joon") + rowIs(1, "Mina") +
                            "expect text GameServices/Leaderboard/Notice = "
                            "\"Your rank: 2 of 2\"\n"),
        server.url());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(board(server)["rows"].size(), 2u);
}

// The seed of the next endless day came in with the sign-in; the day is played with nobody
// listening and its score waits in the store until the service is back.
TEST_F(OnlinePlayTest, AReportMadeWhileTheServiceIsDownArrivesWhenItIsBack) {
    const int port = freePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    {
        Server server(dir / "server", port);
        ASSERT_EQ(server.port(), port);
        GameRun r = runGame(dir / "mina", script("in", signIn("Mina") + "settle\n"), url);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // The board says it shows the device's scores.
    const std::string offline = "The service cannot be reached: this device's scores";
    Child game(gameArgs(
        dir / "mina",
        script("mina", signIn("Mina", false) + endlessDay(1, 5) +
                           "load Challenge\nframes 1\nclick Canvas/Services/Leaderboard\n"
                           "until text GameServices/Leaderboard/Notice = \"" +
                           offline + "\" within 600\n" + rowIs(0, "Mina") +
                           "print Stage.stageDifficulty\nsettle\n"
                           "click GameServices/Leaderboard/Close\nframes 1\n"
                           "click Canvas/Services/Leaderboard\nframes 1\nsettle\nframes 1\n"
                           "expect text GameServices/Leaderboard/Notice = \"Your rank: 1 of 1\"\n"),
        url));
    std::string seen;
    ASSERT_TRUE(game.waitFor("10", &seen)) << seen;
    // The service comes up while the game plays on; the report leaves with the next retry.
    Server server(dir / "server", port);
    ASSERT_EQ(server.port(), port);
    EXPECT_EQ(game.wait(), 0) << game.rest();
    const nlohmann::json b = board(server);
    ASSERT_EQ(b["rows"].size(), 1u) << b.dump();
    EXPECT_EQ(b["rows"][0]["score"], 65);
}

// A day played on the seed in hand, genuinely (its score then goes with its replay), by a game
// killed with -9 before the service was back: the next run sends it, and it is kept verified.
TEST_F(OnlinePlayTest, ReportsQueuedByAGameKilledWithNineArriveOnTheNextRun) {
    const int port = freePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    // Headless days run faster than real time: the service deals its seeds as if an hour ago.
    const std::vector<std::string> options = {"--test-ticket-age", "3600"};
    {
        Server server(dir / "server", port, options);
        ASSERT_EQ(server.port(), port);
        GameRun r = runGame(dir / "mina", script("in", signIn("Mina") + "settle\n"), url);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    {
        Child game(gameArgs(dir / "mina",
                            script("mina", signIn("Mina", false) + kGenuineEndlessDay +
                                               "print Stage.stageDifficulty\nwait 600\n"),
                            url));
        std::string seen;
        ASSERT_TRUE(game.waitFor("10", &seen)) << seen;
        EXPECT_EQ(game.kill(SIGKILL), 128 + SIGKILL);
    }
    Server server(dir / "server", port, options);
    ASSERT_EQ(server.port(), port);
    GameRun r = runGame(dir / "mina", script("next", "frames 1\nsettle\n"), url);
    ASSERT_EQ(r.status, 0) << r.output;
    const nlohmann::json b = board(server);
    ASSERT_EQ(b["rows"].size(), 1u) << b.dump();
    EXPECT_EQ(b["rows"][0]["name"], "Mina");
    EXPECT_GT(b["rows"][0]["score"], 0);
    EXPECT_TRUE(b["rows"][0].contains("replay")) << b.dump();
}

// The server takes the score, and is killed with -9 before its answer leaves: the game sends the
// same report again when a server is back on the same store, and the score counts once.
TEST_F(OnlinePlayTest, AScoreWhoseAnswerWasLostWithTheServerCountsOnce) {
    const int port = freePort();
    auto server = std::make_unique<Server>(dir / "server", port);
    ASSERT_EQ(server->port(), port);
    CuttingProxy proxy(port, "POST /v1/scores", [&] { server->kill9(); });
    Child game(gameArgs(dir / "mina",
                        script("mina", signIn("Mina") + "settle\n" + endlessDay(1, 5) + "settle\n"),
                        proxy.url()));
    proxy.waitForCut();
    server = std::make_unique<Server>(dir / "server", port);
    ASSERT_EQ(server->port(), port);
    EXPECT_EQ(game.wait(), 0) << game.rest();
    const nlohmann::json b = board(*server);
    ASSERT_EQ(b["rows"].size(), 1u) << b.dump();
    EXPECT_EQ(b["rows"][0]["score"], 65);
    // The store holds the one score, under the one report id.
    Child scores({STUDYROOM_SERVER_BINARY, "admin", "--data", (dir / "server").string(), "scores",
                  b["rows"][0]["player"].get<std::string>()});
    const std::string listed = scores.rest();
    EXPECT_EQ(scores.wait(), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
}

// Signing out gives the token back once the player's reports have left; the same name on the same
// device is the same player again, another name a new one.
TEST_F(OnlinePlayTest, ASignOutGivesTheTokenBackAndTheNextSignInIsTheSameOrANewPlayer) {
    Server server(dir / "server");
    ASSERT_GT(server.port(), 0);
    const std::string signOut = "click Canvas/Services/SignOut\nframes 1\nsettle\n";
    // After a sign-out the prompt asks again, offering the last name: OK keeps it.
    const std::string again =
        "click Canvas/Services/SignIn\nframes 1\n"
        "click GameServices/NamePrompt/OK\nframes 2\nsettle\n";
    const std::string other =
        "click Canvas/Services/SignIn\nframes 1\ntype \"Dara\"\n"
        "click GameServices/NamePrompt/OK\nframes 2\nsettle\n";
    GameRun r = runGame(dir / "home",
                        script("home", signIn("Mina") + "settle\n" + endlessDay(1, 5) + "settle\n" +
                                           "load Challenge\nframes 1\n" + signOut + again +
                                           signOut + other + endlessDay(0, 30) + "settle\n" +
                                           openBoard() + rowIs(0, "Mina") + rowIs(1, "Dara") +
                                           "expect text GameServices/Leaderboard/Notice = "
                                           "\"Your rank: 2 of 2\"\n"),
                        server.url());
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* name : {"Mina", "Dara"}) {
        Child find(
            {STUDYROOM_SERVER_BINARY, "admin", "--data", (dir / "server").string(), "find", name});
        const std::string found = find.rest();
        EXPECT_EQ(find.wait(), 0) << name;
        EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 1) << name << ": " << found;
    }
}

}  // namespace
