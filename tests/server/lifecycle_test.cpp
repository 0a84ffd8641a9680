// Stopping the service: SIGTERM lets the request under way finish.
#include "raw_connection.h"
#include "service_fixture.h"

TEST_P(ServiceTest, SigtermLetsTheRequestUnderWayFinish) {
    RawConnection c(server_.port());
    ASSERT_TRUE(c.connected());
    std::string body = json({{"name", "Late"}, {"deviceKey", deviceKey()}}).dump();
    c.send(
        "POST /v1/players HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Expect: 100-continue\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n");
    // The server has read the request's head and waits for its body: it is under way.
    ASSERT_NE(c.readUntil("\r\n\r\n").find("100 Continue"), std::string::npos);
    kill(server_.pid(), SIGTERM);
    // Only once the server has stopped taking connections does the body leave.
    bool closed = false;
    for (int tries = 0; tries < 5000 && !closed; ++tries) {
        closed = !RawConnection(server_.port()).connected();
        if (!closed) usleep(1000);
    }
    ASSERT_TRUE(closed) << "the server still takes connections after SIGTERM";
    c.send(body);
    std::string answer = c.readUntil("}");
    EXPECT_EQ(answer.rfind("HTTP/1.1 201", 0), 0u) << answer;
    EXPECT_NE(answer.find("\"name\":\"Late\""), std::string::npos) << answer;
    EXPECT_EQ(server_.stop(0), 0);  // it exits by itself, with success
    // The player it answered for was kept.
    std::string out;
    EXPECT_EQ(admin({"find", "Late"}, out), 0) << out;
}
