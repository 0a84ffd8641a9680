#pragma once

// Runs the real game program as a player would, with a bound after which it is killed: a start
// that hangs fails its test instead of stopping the whole run.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace program_run {

struct Result {
    int status = -1;      // the exit status; -1 when it did not exit by itself
    bool killed = false;  // still running at the bound, and killed
    std::string output;   // standard output and error together
};

// ENV: variables set (or, with an empty value, unset) for the program only.
inline Result run(const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& env = {},
                  std::chrono::seconds bound = std::chrono::seconds(60)) {
    int out[2];
    Result r;
    if (pipe(out) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        for (const auto& [name, value] : env) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(STUDYROOM_BINARY));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(STUDYROOM_BINARY, argv.data());
        _exit(127);
    }
    close(out[1]);
    const auto until = std::chrono::steady_clock::now() + bound;
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.killed = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        r.output.append(buf, static_cast<std::size_t>(n));
    }
    if (r.killed) kill(pid, SIGKILL);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!r.killed && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

}  // namespace program_run
