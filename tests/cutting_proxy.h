#pragma once

// A loopback relay between the game and studyroom-server that loses one answer on purpose: the
// first request that starts with a given line reaches the server and is answered there, then
// the relay calls `cut` (which kills the server) and closes the game's connection unanswered.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace service_processes {

class CuttingProxy {
  public:
    CuttingProxy(int backendPort, std::string trigger, std::function<void()> cut)
        : backend_(backendPort), trigger_(std::move(trigger)), cut_(std::move(cut)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CuttingProxy() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void waitForCut() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return cutDone_.load(); });
    }

  private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        return a;
    }
    // One HTTP message (head and Content-Length body) from fd; false when it closed first.
    static bool readMessage(int fd, std::string& pending, std::string& message) {
        char buf[8192];
        std::size_t head;
        while ((head = pending.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
        }
        std::size_t length = 0;
        std::string lower = pending.substr(0, head);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (auto at = lower.find("content-length:"); at != std::string::npos)
            length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
        while (pending.size() < head + 4 + length) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
        }
        message = pending.substr(0, head + 4 + length);
        pending.erase(0, message.size());
        return true;
    }
    static void writeAll(int fd, const std::string& s) {
        std::size_t done = 0;
        while (done < s.size()) {
            ssize_t n = write(fd, s.data() + done, s.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    void serve() {
        while (true) {
            int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::string pending, request;
            while (readMessage(client, pending, request)) {
                int server = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a = loopback(backend_);
                std::string answerPending, answer;
                const bool relayed =
                    connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    (writeAll(server, request), readMessage(server, answerPending, answer));
                close(server);
                if (!relayed) break;
                if (!cutDone_ && request.rfind(trigger_, 0) == 0) {
                    cut_();
                    std::lock_guard<std::mutex> lock(m_);
                    cutDone_ = true;
                    cv_.notify_all();
                    break;
                }
                writeAll(client, answer);
            }
            close(client);
        }
    }

    int fd_ = -1, port_ = 0, backend_;
    std::string trigger_;
    std::function<void()> cut_;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> cutDone_{false};
};

}  // namespace service_processes
