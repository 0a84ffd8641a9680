// The database going away under a running service, and coming back.
#include "service_fixture.h"

TEST(StoreOutage, TheServiceSays503WhileTheDatabaseIsDownAndHealsWhenItReturns) {
    PostgresCluster cluster;
    ASSERT_TRUE(cluster.start());
    std::string uri = cluster.freshDatabase("outage");
    ServerProcess server;
    ASSERT_TRUE(server.start({"--store", uri}));
    httplib::Client client("127.0.0.1", server.port());
    std::string key(64, 'c');
    auto made = client.Post("/v1/players", json({{"name", "Outage"}, {"deviceKey", key}}).dump(),
                            "application/json");
    ASSERT_TRUE(made);
    ASSERT_EQ(made->status, 201);
    httplib::Headers auth = {
        {"Authorization", "Bearer " + json::parse(made->body)["token"].get<std::string>()}};
    std::string report =
        json({{"id", "o1"}, {"leaderboard", "SRm7Lb64ax6vm2EWmU"}, {"score", 12}}).dump();

    // A restart of the database between two requests goes unnoticed: the kept connection is
    // found cut and opened again.
    ASSERT_TRUE(cluster.pause());
    ASSERT_TRUE(cluster.resume());
    auto me = client.Get("/v1/me", auth);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);

    ASSERT_TRUE(cluster.pause());
    EXPECT_EQ(client.Get("/healthz")->status, 503);
    auto refused = client.Post("/v1/scores", auth, report, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
    auto metrics = client.Get("/metrics");
    EXPECT_EQ(metrics->body.find("studyroom_store_errors_total 0"), std::string::npos);

    // Back: the same report is taken once, as if the first try had never been.
    ASSERT_TRUE(cluster.resume());
    EXPECT_EQ(client.Get("/healthz")->status, 200);
    auto taken = client.Post("/v1/scores", auth, report, "application/json");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 200);
    EXPECT_EQ(json::parse(taken->body)["newBest"]["all"], true);
    auto board = client.Get("/v1/leaderboards/SRm7Lb64ax6vm2EWmU?span=all");
    EXPECT_EQ(json::parse(board->body)["total"], 1);
}
