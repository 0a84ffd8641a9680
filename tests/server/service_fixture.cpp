/*
 * Runs one studyroom-server for each test on a store of its own and talks to it over HTTP. SetUp
 * makes a temporary folder, adds a fresh database in the shared cluster when the parameter is
 * "postgresql", and starts the server. storeArgs hands the same store to the server and to the
 * admin commands, so both work on the same data. Requests go through send, which turns the reply
 * into an Answer for signUp, score and the tests to check.
 */
#include "service_fixture.h"

#include <cctype>
#include <csignal>
#include <random>

const std::string ServiceTest::kBoard = "SRm7Lb64ax6vm2EWmU";

PostgresCluster& sharedCluster() {
    static PostgresCluster cluster;  // one per test program, stopped at its exit
    // Start runs once: a failure is remembered, not retried, and each later call reports it again.
    static bool started = cluster.start();
    if (!started) ADD_FAILURE() << "the throwaway PostgreSQL cluster did not start";
    return cluster;
}

void ServiceTest::SetUp() {
    // A server that refuses a body before reading it closes on a client still sending: the
    // client must see the error, not die of the signal.
    signal(SIGPIPE, SIG_IGN);
    char templ[] = "/tmp/studyroom-service-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    if (GetParam() == "postgresql") {
        // One database per test, named for it.
        std::string name = "t";
        // The server's test name may hold characters such as '/', so "Late/1" becomes "tlate_1".
        // The cast matters because isalnum is undefined for negative char values.
        for (char c :
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                : '_';
        }
        // PostgreSQL keeps 63 bytes of an identifier, so 60 fit whole. Test names must differ
        // within their first 59 characters, since the "t" takes one place.
        pgUri_ = sharedCluster().freshDatabase(name.substr(0, 60));
        ASSERT_FALSE(pgUri_.empty()) << "createdb failed";
    }
    startServer();
}

void ServiceTest::TearDown() {
    server_.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::vector<std::string> ServiceTest::storeArgs() const {
    if (GetParam() == "postgresql") return {"--store", pgUri_};
    return {"--data", (dir_ / "data").string()};
}

void ServiceTest::startServer(std::vector<std::string> extra, bool quiet) {
    // Does nothing on the first call. On a restart the store stays the same but the port may
    // change, which is why send asks for the port each time.
    server_.stop();
    std::vector<std::string> args = storeArgs();
    args.push_back("--test-clock");
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server_.start(args, (dir_ / "server.log").string(), quiet))
        << "studyroom-server did not start";
}

Answer ServiceTest::send(const std::string& method, const std::string& path,
                         const std::string& body, const std::string& token, std::int64_t now,
                         httplib::Headers headers) {
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(30);
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (now) headers.emplace("X-Test-Now", std::to_string(now));
    // A body is sent with POST and PUT only; a method other than GET, POST and PUT goes out as
    // DELETE.
    httplib::Result r = method == "GET"    ? client.Get(path, headers)
                        : method == "POST" ? client.Post(path, headers, body, "application/json")
                        : method == "PUT"  ? client.Put(path, headers, body, "application/json")
                                           : client.Delete(path, headers);
    Answer a;
    if (!r) {
        ADD_FAILURE() << method << " " << path << ": no answer";
        // Status is still 0 here, which no HTTP answer carries, so the caller's status check fails
        // too.
        return a;
    }
    a.status = r->status;
    a.headers = r->headers;
    a.raw = r->body;
    if (!r->body.empty() && r->get_header_value("Content-Type") == "application/json") {
        // With exceptions off, malformed JSON gives a discarded value instead of throwing; raw
        // still holds the bytes.
        a.body = json::parse(r->body, nullptr, false);
    }
    return a;
}

std::string ServiceTest::deviceKey() {
    std::random_device rd;
    std::string key;
    for (int i = 0; i < 64; ++i)
        key += "0123456789abcdef"[rd() % 16];
    return key;
}

TestPlayer ServiceTest::signUp(const std::string& name) {
    TestPlayer p;
    p.deviceKey = deviceKey();
    Answer a = post("/v1/players", {{"name", name}, {"deviceKey", p.deviceKey}});
    EXPECT_EQ(a.status, 201) << a.raw;
    // EXPECT_EQ does not stop the function, and converting missing fields to strings would throw.
    if (a.status != 201) return p;
    p.id = a.body["player"];
    p.token = a.body["token"];
    p.name = a.body["name"];
    return p;
}

Answer ServiceTest::score(const TestPlayer& p, const std::string& id, std::int64_t s,
                          std::int64_t now) {
    return post("/v1/scores", {{"id", id}, {"leaderboard", kBoard}, {"score", s}}, p.token, now);
}

int ServiceTest::admin(std::vector<std::string> words, std::string& output) {
    std::vector<std::string> args = {"admin"};
    for (const auto& a : storeArgs())
        args.push_back(a);
    args.insert(args.end(), words.begin(), words.end());
    return runServerProgram(args, output);
}
