#include "lab/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace lab {

WorkerPool::WorkerPool(const std::vector<std::vector<std::string>>& argLists) {
    const std::string self = "/proc/self/exe";
    for (const auto& args : argLists) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<std::string> argv{"studyroom"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        pid_t pid = -1;
        const int err = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (err != 0) {
            ::close(fds[0]);
            throw std::runtime_error(std::string("cannot start a worker: ") + std::strerror(err));
        }
        workers_.push_back({pid, fds[0], {}});
    }
}

WorkerPool::~WorkerPool() {
    // A run cut short (an exception while reading) leaves no worker behind.
    for (Worker& w : workers_) {
        if (w.fd >= 0) ::close(w.fd);
        if (w.pid > 0) {
            ::kill(w.pid, SIGTERM);
            int status = 0;
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

bool WorkerPool::run(const std::function<void(const std::string&)>& onLine,
                     const std::function<void()>& onIdle, int idleMs) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> owner;
    char buf[65536];
    while (true) {
        fds.clear();
        owner.clear();
        for (std::size_t i = 0; i < workers_.size(); ++i)
            if (workers_[i].fd >= 0) {
                fds.push_back({workers_[i].fd, POLLIN, 0});
                owner.push_back(i);
            }
        if (fds.empty()) break;
        const int n = ::poll(fds.data(), fds.size(), idleMs);
        if (n < 0 && errno != EINTR) throw std::runtime_error("poll failed");
        for (std::size_t k = 0; n > 0 && k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = workers_[owner[k]];
            const ssize_t got = ::read(w.fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ::close(w.fd);
                w.fd = -1;
                continue;
            }
            w.pending.append(buf, static_cast<std::size_t>(got));
            std::size_t start = 0, nl;
            while ((nl = w.pending.find('\n', start)) != std::string::npos) {
                onLine(w.pending.substr(start, nl - start));
                start = nl + 1;
            }
            w.pending.erase(0, start);
        }
        onIdle();
    }
    bool ok = true;
    for (Worker& w : workers_) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        w.pid = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
        if (!w.pending.empty()) ok = false;  // a last line cut off
    }
    return ok;
}

}  // namespace lab
