// Stopping the service: SIGTERM lets the request under way finish.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "service_fixture.h"

namespace {

// A raw connection, so the test decides when each byte of a request leaves.
class RawConnection {
  public:
    explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawConnection() { close(fd_); }
    bool connected() const { return connected_; }
    void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Reads until `marker` has arrived (or the peer closes); returns what came.
    std::string readUntil(const std::string& marker) {
        std::string got;
        char buffer[4096];
        while (got.find(marker) == std::string::npos) {
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int fd_;
    bool connected_ = false;
};

}  // namespace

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
