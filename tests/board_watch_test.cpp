// "Watch how they did it" on the real overlay and a real studyroom-server on loopback: a genuine
// endless day, dealt its seed and verified by the service, is marked on the board; selecting it
// plays the day back to its recorded outcome in a session of its own, and leaving it shows the
// player's board again, untouched. A fetch that fails says so on the board, which goes on
// working: the same row plays once the service is back.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "app/session/board_watch.h"
#include "app/session/playback.h"
#include "app/session/session.h"
#include "core/engine.h"
#include "core/object.h"
#include "core/prefs.h"
#include "game/register_game.h"
#include "replay/format.h"
#include "rules/stage_numbers.h"
#include "state/gpgs_ids.h"
#include "tests/replay_days/record_day.h"
#include "tests/service_processes.h"

namespace {

using namespace service_processes;
using nlohmann::json;

const char* const kBoard = "SRm7Lb64ax6vm2EWmU";
constexpr std::int64_t kDealtAt = 1797811200;  // Monday 2026-12-21 00:00:00 UTC
constexpr const char* kRows = "GameServices/Leaderboard/Rows/Row";

struct Http {
    int port;
    json call(const std::string& method, const std::string& path, const json& body,
              const std::string& token, std::int64_t now, int& status) const {
        httplib::Client c("127.0.0.1", port);
        httplib::Headers h = {{"X-Test-Now", std::to_string(now)}};
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        auto r =
            method == "GET" ? c.Get(path, h) : c.Post(path, h, body.dump(), "application/json");
        status = r ? r->status : 0;
        return r ? json::parse(r->body, nullptr, false) : json();
    }
    std::string signUp(const std::string& name) const {
        int status = 0;
        json a = call("POST", "/v1/players",
                      {{"name", name}, {"deviceKey", std::string(64, 'a' + name.size() % 6)}}, "",
                      kDealtAt, status);
        EXPECT_EQ(status, 201) << a.dump();
        return a.value("token", "");
    }
};

// An endless day played on a seed the service dealt, sent with its replay once as long after
// the deal as the day lasted; the score the service kept.
std::int64_t submitGenuineDay(const Http& http, const std::string& token) {
    for (int tries = 0; tries < 20; ++tries) {
        int status = 0;
        json t =
            http.call("POST", "/v1/tickets", {{"leaderboard", kBoard}}, token, kDealtAt, status);
        EXPECT_EQ(status, 201) << t.dump();
        replay::Replay day =
            replay_days::recordDay(rules::kEndlessStage, t.value("seed", std::uint64_t{0}), 3000);
        if (day.outcome.score <= 0) continue;
        const auto lasted =
            static_cast<std::int64_t>(static_cast<double>(day.outcome.steps) * day.step) + 1;
        json a = http.call("POST", "/v1/scores",
                           {{"id", "day-" + std::to_string(tries)},
                            {"leaderboard", kBoard},
                            {"score", day.outcome.score},
                            {"ticket", t.value("ticket", "")},
                            {"replay", replay::writeReplay(day)}},
                           token, kDealtAt + lasted, status);
        EXPECT_EQ(status, 200) << a.dump();
        EXPECT_EQ(a.value("verified", false), true) << a.dump();
        return day.outcome.score;
    }
    ADD_FAILURE() << "no dealt seed gave a day that scores";
    return 0;
}

class BoardWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("studyroom-watch-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<app::Session> player(const std::string& url) {
        app::SessionOptions o;
        o.gameData = STUDYROOM_SOURCE_DATA_DIR;
        o.saveDir = (dir / "player").string();
        o.language = "en";
        o.echoLog = false;
        o.registerTypes = game::registerGame;
        o.service = url;
        auto s = std::make_unique<app::Session>(std::move(o));
        s->prefs().setInt("LanguageOption.LanguageCheck", 1);
        return s;
    }
    // Frames of the player's session until the service has answered everything asked (at most
    // some ten seconds of real time).
    static void settle(app::Session& s) {
        for (int i = 0; i < 10000; ++i) {
            s.step();
            if (s.client().idle()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The challenge screen with the endless board open, once the service has answered.
    static void openBoard(app::Session& s) {
        s.engine().loadSceneNow("Challenge");
        s.step();
        s.client().showLeaderboard(state::gpgsIds(s.engine()).leaderboard_leaderboard);
        settle(s);
    }
    static core::Object* find(app::Session& s, const std::string& path) {
        return s.engine().findPath(path);
    }
    static bool shown(app::Session& s, const std::string& path) {
        core::Object* o = find(s, path);
        return o && o->shown();
    }
    // A real press on the middle of a shown object of the player's screen.
    static void pressOn(app::Session& s, const std::string& path) {
        core::Object* o = find(s, path);
        ASSERT_TRUE(o && o->shown()) << path;
        const core::Rect r = o->screenRect();
        s.engine().pointerAt({r.x + r.w / 2, r.y + r.h / 2});
        s.step();
    }
    static std::string noticeOf(app::Session& s) {
        return find(s, "GameServices/Leaderboard/Notice")->label()->text;
    }
    fs::path dir;
};

TEST_F(BoardWatchTest, AVerifiedRowPlaysItsDayAndLeavingReturnsToTheBoard) {
    Server server(dir / "server", 0, {"--test-clock"});
    ASSERT_GT(server.port(), 0);
    Http http{server.port()};
    const std::int64_t verified = submitGenuineDay(http, http.signUp("Honest"));
    ASSERT_GT(verified, 0);
    // A plain score, lower, has no day to watch.
    int status = 0;
    http.call("POST", "/v1/scores", {{"id", "plain"}, {"leaderboard", kBoard}, {"score", 1}},
              http.signUp("Plain"), kDealtAt, status);
    ASSERT_EQ(status, 200);

    auto home = player(server.url());
    app::BoardWatch watch(*home);
    core::Engine& engine = home->engine();
    openBoard(*home);
    ASSERT_TRUE(shown(*home, std::string(kRows) + "0")) << noticeOf(*home);
    EXPECT_EQ(find(*home, std::string(kRows) + "0/Name")->label()->text, "Honest");
    EXPECT_TRUE(shown(*home, std::string(kRows) + "0/Watch"));
    EXPECT_EQ(find(*home, std::string(kRows) + "0/Watch")->label()->text, "▶ Watch");
    EXPECT_EQ(find(*home, std::string(kRows) + "1/Name")->label()->text, "Plain");
    EXPECT_FALSE(shown(*home, std::string(kRows) + "1/Watch"));
    // The plain row takes no press: nothing is fetched.
    pressOn(*home, std::string(kRows) + "1");
    EXPECT_FALSE(watch.fetching());

    pressOn(*home, std::string(kRows) + "0/Watch");
    EXPECT_TRUE(watch.fetching());
    EXPECT_EQ(noticeOf(*home), "Fetching the day…");
    settle(*home);
    ASSERT_TRUE(watch.watching()) << noticeOf(*home);
    const std::int64_t homeFrames = engine.frameCount();
    core::Engine& day = watch.shown();
    ASSERT_NE(&day, &engine);
    EXPECT_EQ(day.sceneName(), "InGame");
    app::Playback& playback = *watch.playback();
    EXPECT_EQ(playback.notice(), "Replay  x1  (Space: pause, 1 2 4 8: speed)");
    // The speed button doubles, a press elsewhere pauses, another goes on.
    const core::Rect speed = day.findPath(app::Playback::kSpeedName)->screenRect();
    watch.press({speed.x + speed.w / 2, speed.y + speed.h / 2});
    watch.press({speed.x + speed.w / 2, speed.y + speed.h / 2});
    EXPECT_EQ(playback.speed(), 4);
    watch.press({960, 300});
    EXPECT_TRUE(playback.paused());
    watch.press({960, 300});
    EXPECT_FALSE(playback.paused());
    watch.key("8");
    for (int i = 0; i < 100000 && !playback.finished(); ++i)
        watch.advance(1.0 / 60);
    ASSERT_TRUE(playback.finished());
    EXPECT_TRUE(playback.matched()) << playback.notice();
    EXPECT_EQ(playback.notice().rfind("Replay as recorded: ended after ", 0), 0u)
        << playback.notice();
    EXPECT_NE(playback.notice().find("score " + std::to_string(verified)), std::string::npos)
        << playback.notice();

    // The way-back button: the player's board as it was, which never moved meanwhile.
    const core::Rect back = day.findPath(app::Playback::kLeaveName)->screenRect();
    watch.press({back.x + back.w / 2, back.y + back.h / 2});
    EXPECT_EQ(&watch.shown(), &engine);
    EXPECT_FALSE(watch.watching());
    EXPECT_EQ(engine.frameCount(), homeFrames);
    EXPECT_EQ(engine.sceneName(), "Challenge");
    EXPECT_TRUE(home->overlay().leaderboardOpen());
    EXPECT_TRUE(shown(*home, std::string(kRows) + "0/Watch"));
    home->step();
    EXPECT_EQ(noticeOf(*home), "");
    // And the board goes on: its close button closes it.
    pressOn(*home, "GameServices/Leaderboard/Close");
    EXPECT_FALSE(home->overlay().leaderboardOpen());
}

TEST_F(BoardWatchTest, AFailedFetchSaysSoAndTheBoardStillPlaysTheRowLater) {
    fs::path data = dir / "server";
    auto server = std::make_unique<Server>(data, 0, std::vector<std::string>{"--test-clock"});
    const int port = server->port();
    ASSERT_GT(port, 0);
    ASSERT_GT(submitGenuineDay(Http{port}, Http{port}.signUp("Honest")), 0);

    auto home = player(server->url());
    app::BoardWatch watch(*home);
    core::Engine& engine = home->engine();
    openBoard(*home);
    ASSERT_TRUE(shown(*home, std::string(kRows) + "0/Watch")) << noticeOf(*home);

    // The service goes away between the board's answer and the press.
    server->kill9();
    pressOn(*home, std::string(kRows) + "0/Watch");
    settle(*home);
    EXPECT_FALSE(watch.watching());
    EXPECT_EQ(&watch.shown(), &engine);
    EXPECT_EQ(noticeOf(*home), "The day could not be fetched: the service cannot be reached");
    EXPECT_TRUE(home->overlay().leaderboardOpen());
    EXPECT_EQ(engine.sceneName(), "Challenge");

    // Back on the same address, the same row plays.
    server = std::make_unique<Server>(data, port, std::vector<std::string>{"--test-clock"});
    ASSERT_EQ(server->port(), port);
    pressOn(*home, std::string(kRows) + "0/Watch");
    settle(*home);
    ASSERT_TRUE(watch.watching()) << noticeOf(*home);
    EXPECT_EQ(watch.shown().sceneName(), "InGame");
    watch.key("Escape");
    EXPECT_EQ(&watch.shown(), &engine);
    EXPECT_TRUE(home->overlay().leaderboardOpen());
}

// What an older game's service may hold, or a store damaged on disk: the kept day of `seq`
// changed in the stopped server's own file.
void rewriteKeptDay(const fs::path& serverData, std::int64_t seq,
                    const std::function<std::string(std::string)>& change) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((serverData / "studyroom-service.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT replay FROM score_replays WHERE seq = ?", -1, &read, nullptr);
    sqlite3_bind_int64(read, 1, seq);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    std::string text = change(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
    sqlite3_finalize(read);
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db, "UPDATE score_replays SET replay = ? WHERE seq = ?", -1, &write,
                       nullptr);
    sqlite3_bind_text(write, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(write, 2, seq);
    EXPECT_EQ(sqlite3_step(write), SQLITE_DONE);
    sqlite3_finalize(write);
    sqlite3_close(db);
}

TEST_F(BoardWatchTest, AKeptDayTheGameCannotPlayIsRefusedOnTheBoardAndNothingChanges) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> change;
        const char* notice;
    };
    const std::vector<Case> cases = {
        {"a day of another version of the game",
         [](std::string t) {
             const auto at = t.find("\"version\":\"") + 11;
             return t.replace(at, 16, "0123456789abcdef");
         },
         "This day was played on another version of the game: update to watch it"},
        {"a file cut short", [](std::string t) { return t.substr(0, t.size() / 2); },
         "The day's file is damaged and cannot be played"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "server");
        fs::remove_all(dir / "player");
        auto server =
            std::make_unique<Server>(dir / "server", 0, std::vector<std::string>{"--test-clock"});
        const int port = server->port();
        ASSERT_GT(port, 0);
        ASSERT_GT(submitGenuineDay(Http{port}, Http{port}.signUp("Honest")), 0);
        server->stop();
        rewriteKeptDay(dir / "server", 1, c.change);
        server = std::make_unique<Server>(dir / "server", port,
                                          std::vector<std::string>{"--test-clock"});
        ASSERT_EQ(server->port(), port);

        auto home = player(server->url());
        app::BoardWatch watch(*home);
        core::Engine& engine = home->engine();
        openBoard(*home);
        pressOn(*home, std::string(kRows) + "0/Watch");
        settle(*home);
        EXPECT_FALSE(watch.watching());
        EXPECT_EQ(&watch.shown(), &engine);
        EXPECT_EQ(noticeOf(*home), c.notice);
        EXPECT_EQ(engine.sceneName(), "Challenge");
        EXPECT_TRUE(home->overlay().leaderboardOpen());
        // Another span clears the word, and the board answers it.
        pressOn(*home, "GameServices/Leaderboard/Tabs/Week");
        settle(*home);
        EXPECT_EQ(noticeOf(*home), "");
        EXPECT_TRUE(shown(*home, std::string(kRows) + "0/Watch"));
    }
}

}  // namespace
