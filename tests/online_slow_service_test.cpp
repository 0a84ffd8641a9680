// A service that takes its time never holds up a frame: a loopback listener takes the request
// and keeps it unanswered for as long as the test says, while the game's frames go on, new
// reports go into the store, and nothing is lost when the answer never comes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/log.h"
#include "core/memory_storage.h"
#include "services/game_services.h"
#include "services/online_game_services.h"

namespace {

// Accepts one connection, reads what arrives, and closes it only when released.
class HoldingListener {
  public:
    HoldingListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HoldingListener() {
        release();
        thread_.join();
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Blocks until a whole request head has arrived.
    std::string request() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return received_.find("\r\n\r\n") != std::string::npos; });
        return received_;
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_);
        released_ = true;
        cv_.notify_all();
    }

  private:
    void serve() {
        int c = accept(fd_, nullptr, nullptr);
        char buf[4096];
        ssize_t n;
        while ((n = read(c, buf, sizeof buf)) > 0) {
            std::lock_guard<std::mutex> lock(m_);
            received_.append(buf, static_cast<std::size_t>(n));
            cv_.notify_all();
            if (received_.find("\r\n\r\n") != std::string::npos) break;
        }
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return released_; });
        close(c);
    }
    int fd_ = -1, port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    std::string received_;
    bool released_ = false;
};

TEST(OnlineSlowServiceTest, FramesGoOnWhileTheServiceHoldsARequestAndNothingIsLost) {
    HoldingListener listener;
    core::MemoryStorage storage;
    core::Log log;
    log.setEcho(false);
    core::LocalGameServices device(storage, log, "mina");
    services::OnlineGameServices online(device, storage, log,
                                        services::openServiceHttp(listener.url()));
    online.activate(false);
    bool signedIn = false;
    online.signIn([&](bool ok) { signedIn = ok; });
    device.confirmNamePrompt();
    online.pump();  // the device's sign-in answers; the service's sign-in goes out
    ASSERT_TRUE(signedIn);
    EXPECT_NE(listener.request().find("POST /v1/players"), std::string::npos);

    // The request is held: frame after frame returns, and the game reports on.
    for (int frame = 0; frame < 600; ++frame) {
        online.pump();
        if (frame == 300) online.reportProgress("ach", 50);
    }
    EXPECT_FALSE(online.idle());
    EXPECT_EQ(online.waitingReports(), 1u);
    EXPECT_TRUE(online.reachable());

    // The connection closes without an answer: the report stays for the next try.
    listener.release();
    while (online.reachable())
        online.pump();
    EXPECT_EQ(online.waitingReports(), 1u);
    EXPECT_FALSE(online.idle());
    // And the store holds it, for the next run of the game.
    services::OnlineLedger reopened(storage, log);
    ASSERT_EQ(reopened.reports().size(), 1u);
    EXPECT_EQ(reopened.reports()[0].percent, 50);
    EXPECT_EQ(reopened.reports()[0].target, "ach");
}

}  // namespace
