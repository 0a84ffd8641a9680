// What a hostile or careless caller sends: malformed bodies, floods, a blocked player, on both
// stores.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "server/postgres_connection.h"
#include "server/sqlite_connection.h"

#include "service_fixture.h"

TEST_P(ServiceTest, MalformedBodiesAreRefusedNamingTheField) {
    TestPlayer p = signUp("Body");
    const std::string board = kBoard;
    struct Case {
        const char* what;
        std::string body;
        const char* field;  // "" when the body as a whole is at fault
    } cases[] = {
        {"not JSON", "{\"id\": ", ""},
        {"an array", "[1, 2]", ""},
        {"a string", "\"score\"", ""},
        {"score as text", R"({"id":"a","leaderboard":")" + board + R"(","score":"12"})", "score"},
        {"score as real", R"({"id":"a","leaderboard":")" + board + R"(","score":1.5})", "score"},
        {"score too big",
         R"({"id":"a","leaderboard":")" + board + R"(","score":9223372036854775808})", "score"},
        {"score negative", R"({"id":"a","leaderboard":")" + board + R"(","score":-1})", "score"},
        {"id as number", R"({"id":7,"leaderboard":")" + board + R"(","score":1})", "id"},
        {"id too long",
         R"({"id":")" + std::string(65, 'a') + R"(","leaderboard":")" + board + R"(","score":1})",
         "id"},
        {"id with a slash", R"({"id":"a/b","leaderboard":")" + board + R"(","score":1})", "id"},
        {"unknown field", R"({"id":"a","leaderboard":")" + board + R"(","score":1,"admin":true})",
         "admin"},
        {"field twice", R"({"id":"a","leaderboard":")" + board + R"(","score":1,"score":2})",
         "score"},
        {"missing field", R"({"id":"a","score":1})", "leaderboard"},
        {"unknown board", R"({"id":"a","leaderboard":"nope","score":1})", "leaderboard"},
        {"null", R"({"id":null,"leaderboard":")" + board + R"(","score":1})", "id"},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), ""},
        {"deep in a field", R"({"id":[[[[[["x"]]]]]],"leaderboard":"b","score":1})", ""},
        {"invalid UTF-8", "{\"id\":\"\xc3\x28\",\"leaderboard\":\"" + board + "\",\"score\":1}",
         ""},
        {"overlong UTF-8", "{\"id\":\"\xc0\xaf\",\"leaderboard\":\"" + board + "\",\"score\":1}",
         ""},
        {"NUL escaped in id", R"({"id":"a\u0000","leaderboard":")" + board + R"(","score":1})",
         "id"},
    };
    for (const Case& c : cases) {
        Answer a = send("POST", "/v1/scores", c.body, p.token);
        EXPECT_EQ(a.status, 400) << c.what << ": " << a.raw;
        EXPECT_TRUE(a.body.contains("error")) << c.what;
        if (c.field[0]) {
            EXPECT_EQ(a.body["field"], c.field) << c.what;
        } else {
            EXPECT_FALSE(a.body.contains("field")) << c.what << ": " << a.raw;
        }
    }
    // Nothing of it reached the board.
    EXPECT_EQ(get("/v1/leaderboards/" + board + "?span=all").body["total"], 0);
    // A name in invalid UTF-8 is refused before the name rule sees it.
    Answer name = send("POST", "/v1/players",
                       "{\"name\":\"\xff\xfe\",\"deviceKey\":\"" + deviceKey() + "\"}");
    EXPECT_EQ(name.status, 400);
}

TEST_P(ServiceTest, LimitsAnswer413And429WithRetryAfter) {
    startServer({"--max-body", "1024", "--rate-player", "3"});
    TestPlayer p = signUp("Flood");
    // A body over the limit, whatever it holds.
    Answer big = send("POST", "/v1/scores", std::string(2048, ' '), p.token);
    EXPECT_EQ(big.status, 413);
    EXPECT_TRUE(big.body.contains("error"));
    // A body without a length (chunked) is refused on its head, before any of it is read.
    {
        RawConnection c(server_.port());
        ASSERT_TRUE(c.connected());
        c.send(
            "POST /v1/players HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Transfer-Encoding: chunked\r\n\r\n1000\r\n" +
            std::string(4096, ' '));
        std::string answer = c.readUntil("}");
        EXPECT_EQ(answer.rfind("HTTP/1.1 411", 0), 0u) << answer;
    }
    // Three reports a minute for one player; the fourth waits, and says how long.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(score(p, "f" + std::to_string(i), i, 0).status, 200);
    Answer refused = score(p, "f3", 3, 0);
    EXPECT_EQ(refused.status, 429);
    ASSERT_TRUE(refused.headers.count("Retry-After"));
    EXPECT_GE(std::stoi(refused.headers.find("Retry-After")->second), 1);
    // Another player is not held back by the first.
    TestPlayer q = signUp("Calm");
    EXPECT_EQ(score(q, "c0", 1, 0).status, 200);
    // Requests from one address: a minute's worth, then 429 for everything.
    startServer({"--rate-address", "5"});
    int ok = 0, limited = 0;
    for (int i = 0; i < 8; ++i) {
        int s = get("/healthz").status;
        ok += s == 200;
        limited += s == 429;
    }
    EXPECT_EQ(ok, 5);
    EXPECT_EQ(limited, 3);
}

TEST_P(ServiceTest, ABlockedPlayersReportsAreRefusedAndAScoreCanBeRemoved) {
    TestPlayer p = signUp("Cheat");
    TestPlayer q = signUp("Fair");
    ASSERT_EQ(score(p, "s1", 500, 1797811200 + 10).status, 200);
    ASSERT_EQ(score(p, "s2", 999999, 1797811200 + 20).status, 200);
    ASSERT_EQ(score(q, "s1", 300, 1797811200 + 30).status, 200);

    std::string out;
    ASSERT_EQ(admin({"find", "Cheat"}, out), 0) << out;
    EXPECT_NE(out.find(p.id), std::string::npos);
    EXPECT_EQ(admin({"find", "' OR ''='"}, out), 1) << out;
    ASSERT_EQ(admin({"scores", p.id}, out), 0);
    // The second line is the 999999: remove it, and the player's best is the 500 again.
    std::string second = out.substr(out.find('\n') + 1);
    std::string number = second.substr(0, second.find('\t'));
    ASSERT_EQ(admin({"remove-score", number}, out), 0) << out;
    for (const char* span : {"all", "week", "today"}) {
        Answer b = get("/v1/leaderboards/" + kBoard + "?span=" + span, "", 1797811200 + 40);
        ASSERT_EQ(b.body["rows"].size(), 2u) << span;
        EXPECT_EQ(b.body["rows"][0]["score"], 500) << span;
        EXPECT_EQ(b.body["total"], 2) << span;
    }
    EXPECT_EQ(admin({"remove-score", number}, out), 1);

    ASSERT_EQ(admin({"block", p.id}, out), 0) << out;
    Answer refused = score(p, "s3", 1, 1797811200 + 50);
    EXPECT_EQ(refused.status, 403);
    Answer ach =
        post("/v1/achievements",
             {{"id", "a1"}, {"achievement", "SRm7Acm0xVQzJXtw3X"}, {"percent", 100}}, p.token);
    EXPECT_EQ(ach.status, 403);
    EXPECT_EQ(get("/v1/me", p.token).status, 200);
    EXPECT_EQ(score(q, "s2", 1, 1797811200 + 60).status, 200);
    EXPECT_EQ(admin({"unblock", p.id}, out), 0);
    EXPECT_EQ(score(p, "s3", 1, 1797811200 + 70).status, 200);
    EXPECT_EQ(admin({"block", std::string(32, 'f')}, out), 1);
    EXPECT_EQ(admin({"explode", "x"}, out), 2);
}

TEST_P(ServiceTest, HealthMetricsAndTheLogKeepTokensOut) {
    EXPECT_EQ(get("/healthz").body, json({{"ok", true}}));
    TestPlayer p = signUp("Logged");
    score(p, "m1", 5, 0);
    get("/v1/nothing-here");
    // A request is counted once its answer has gone out, by the thread that answered it, so a
    // count may come a moment after its answer, and after a later request's: ask again until
    // every one is there (or give up).
    const std::vector<std::string> counted = {
        "studyroom_requests_total{route=\"scores\",status=\"200\"} 1",
        "studyroom_requests_total{route=\"unknown\",status=\"404\"} 1",
        "studyroom_request_seconds_bucket{route=\"players\",le=\"+Inf\"} 1",
        "studyroom_store_errors_total 0"};
    const auto missing = [&](const Answer& a) {
        std::vector<std::string> out;
        for (const std::string& line : counted)
            if (a.raw.find(line) == std::string::npos) out.push_back(line);
        return out;
    };
    Answer m = get("/metrics");
    for (int tries = 0; tries < 200 && !missing(m).empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m = get("/metrics");
    }
    ASSERT_EQ(m.status, 200);
    EXPECT_EQ(missing(m), std::vector<std::string>{}) << m.raw;

    // With the log on: one line per request, and no token in it.
    startServer({}, false);
    Answer again = post("/v1/players/" + p.id + "/tokens", {{"deviceKey", p.deviceKey}});
    std::string second = again.body["token"];
    get("/v1/me", second);
    send("DELETE", "/v1/tokens/current", "", second);
    server_.stop();
    std::ifstream in(dir_ / "server.log");
    std::string line, all;
    int requests = 0;
    while (std::getline(in, line)) {
        all += line + "\n";
        requests += line.find(" /v1/") != std::string::npos;
    }
    EXPECT_EQ(requests, 3) << all;
    EXPECT_NE(all.find("GET /v1/me 200 "), std::string::npos) << all;
    for (const std::string& secret : {p.token, second, p.deviceKey}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << all;
    }
}

TEST_P(ServiceTest, SigtermFinishesAndANewerSchemaIsRefused) {
    EXPECT_EQ(server_.stop(SIGTERM), 0);
    std::string out;
    // A store written by a newer program: the version table says so, and the program stops.
    {
        std::unique_ptr<server::SqlConnection> c;
        if (GetParam() == "sqlite") {
            c = std::make_unique<server::SqliteConnection>(
                (dir_ / "data" / "studyroom-service.sqlite").string());
        } else {
            c = std::make_unique<server::PostgresConnection>(pgUri_);
        }
        c->query("INSERT INTO schema_version (version) VALUES (99)", {});
    }
    std::vector<std::string> args = storeArgs();
    args.insert(args.end(), {"--listen", "127.0.0.1:0"});
    EXPECT_EQ(runServerProgram(args, out), 1);
    EXPECT_NE(out.find("newer than this program knows"), std::string::npos) << out;
}

TEST_P(ServiceTest, ConnectionsBeyondTheLimitAreTurnedAwayAt503) {
    startServer({"--threads", "1", "--max-connections", "1"});
    // One kept-alive connection holds the only place.
    httplib::Client holder("127.0.0.1", server_.port());
    holder.set_keep_alive(true);
    auto first = holder.Get("/healthz");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    // Another connection meanwhile is answered at once, and told when to come back.
    httplib::Client other("127.0.0.1", server_.port());
    auto turned = other.Get("/healthz");
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->status, 503);
    EXPECT_EQ(turned->get_header_value("Retry-After"), "1");
    // The held connection is still served.
    auto again = holder.Get("/healthz");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    holder.stop();
}

TEST_P(ServiceTest, BehindABalancerTheAddressIsTheOneItSaw) {
    struct Case {
        bool behindProxy;
        std::vector<std::string> forwardedFor;  // one request each
        std::vector<int> statuses;
    } cases[] = {
        // Each caller has its own two requests a minute.
        {true, {"1.1.1.1", "1.1.1.1", "2.2.2.2", "1.1.1.1"}, {200, 200, 200, 429}},
        // What a caller writes before the balancer's entry changes nothing.
        {true, {"9.9.9.9, 1.1.1.1", "8.8.8.8,1.1.1.1", "7.7.7.7, 1.1.1.1"}, {200, 200, 429}},
        // Not behind a balancer: the header is the caller's own and is not believed.
        {false, {"1.1.1.1", "2.2.2.2", "3.3.3.3"}, {200, 200, 429}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> flags = {"--rate-address", "2"};
        if (c.behindProxy) flags.push_back("--behind-proxy");
        startServer(flags);
        for (std::size_t i = 0; i < c.forwardedFor.size(); ++i) {
            Answer a = send("GET", "/healthz", "", "", 0, {{"X-Forwarded-For", c.forwardedFor[i]}});
            EXPECT_EQ(a.status, c.statuses[i]) << c.forwardedFor[i] << " behind " << c.behindProxy;
        }
    }
}
