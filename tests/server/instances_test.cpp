// Several instances of the service on one store, posting at once.
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "service_fixture.h"

TEST_P(ServiceTest, TwoInstancesUnderConcurrentPostsKeepEveryAcknowledgedScoreOnce) {
    ServerProcess second;
    // The second process gets the same store arguments as the first, so the two share data through
    // the store alone.
    std::vector<std::string> args = storeArgs();
    ASSERT_TRUE(second.start(args));
    const int ports[2] = {server_.port(), second.port()};
    constexpr int kThreads = 6, kPlayersEach = 4, kPostsEach = 6;

    // Guards the map and both counters, which all client threads change. It is taken only after
    // the requests have returned, so that it does not put the posts in a queue.
    std::mutex m;
    std::map<std::string, std::int64_t> best;  // acknowledged best per player id
    int acknowledged = 0, failures = 0;
    auto client = [&](int t) {
        for (int n = 0; n < kPlayersEach; ++n) {
            // The two clients always point at different instances, and the roles swap with each
            // player. The token comes from one instance and must be accepted by the other straight
            // away.
            httplib::Client a("127.0.0.1", ports[(t + n) % 2]),
                b("127.0.0.1", ports[(t + n + 1) % 2]);
            std::string name = "p" + std::to_string(t) + "_" + std::to_string(n);
            auto made =
                a.Post("/v1/players", json({{"name", name}, {"deviceKey", deviceKey()}}).dump(),
                       "application/json");
            // A failed sign-up skips that player's six reports, so the acknowledged total checked
            // at the end falls short as well.
            if (!made || made->status != 201) {
                std::lock_guard<std::mutex> lock(m);
                ++failures;
                continue;
            }
            json who = json::parse(made->body);
            httplib::Headers h = {{"Authorization", "Bearer " + who["token"].get<std::string>()}};
            for (int i = 0; i < kPostsEach; ++i) {
                // Scores are fixed by the indices and lie in 0 to 49. They do not simply rise: for
                // t = 1 and n = 1 they start 48, 5, 12, so later reports must not replace a higher
                // best.
                std::int64_t s = (t * 37 + n * 11 + i * 7) % 50;
                json body = {
                    {"id", "r" + std::to_string(i)}, {"leaderboard", kBoard}, {"score", s}};
                // Every report goes to both instances at once: the same id, one score kept.
                auto later = std::async(std::launch::async, [&] {
                    return b.Post("/v1/scores", h, body.dump(), "application/json");
                });
                httplib::Result ra = a.Post("/v1/scores", h, body.dump(), "application/json");
                // Waiting here ends the other thread's use of the client, headers and body that it
                // captured by reference, before they go out of scope.
                httplib::Result rb = later.get();
                std::lock_guard<std::mutex> lock(m);
                bool okA = ra && ra->status == 200, okB = rb && rb->status == 200;
                // When both instances accept the report, the loser of the race must return the
                // very answer the winner gave.
                if (okA && okB && ra->body != rb->body) ++failures;
                if (okA || okB) {
                    ++acknowledged;
                    auto& b2 = best[who["player"]];
                    // A new map entry starts at 0, which is a correct floor because no score is
                    // negative.
                    b2 = std::max(b2, s);
                } else {
                    ++failures;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(client, t);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    // 6 threads with 4 players and 6 reports each make 144 acknowledged reports.
    EXPECT_EQ(acknowledged, kThreads * kPlayersEach * kPostsEach);

    // Read back from either instance: each player once, with the best acknowledged score.
    Answer board = get("/v1/leaderboards/" + kBoard + "?span=all&limit=100");
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body["total"], best.size());
    std::set<std::string> seen;
    for (const auto& row : board.body["rows"]) {
        std::string id = row["player"];
        EXPECT_TRUE(seen.insert(id).second) << id << " twice";
        EXPECT_EQ(row["score"], best[id]) << id;
    }
    EXPECT_EQ(seen.size(), best.size());
    std::string out;
    // One logged score per report id, though each was sent twice.
    for (const auto& [id, s] : best) {
        ASSERT_EQ(admin({"scores", id}, out), 0);
        // Six lines are expected and not twelve, one for each report id.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), kPostsEach) << out;
    }
}
