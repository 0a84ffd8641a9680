#pragma once

// The real programs of an online game: studyroom-server on loopback and the headless game
// pointed at it, each in a process of its own, for the tests of the game as the service's
// client.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace service_processes {

namespace fs = std::filesystem;

// A free loopback port: bound, read and let go.
inline int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// A child process whose standard output is read line by line.
class Child {
  public:
    explicit Child(const std::vector<std::string>& argv) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0 && !waited_) kill(SIGKILL);
        if (out_) fclose(out_);
    }

    // The next line of output without its newline; false at the end.
    bool line(std::string& text) {
        text.clear();
        if (!out_) return false;
        int c;
        while ((c = fgetc(out_)) != EOF && c != '\n')
            text.push_back(static_cast<char>(c));
        return c != EOF || !text.empty();
    }
    // Reads until a line holds `what`; false if the output ended first.
    bool waitFor(const std::string& what, std::string* seen = nullptr) {
        std::string l;
        while (line(l)) {
            if (seen) *seen += l + "\n";
            if (l.find(what) != std::string::npos) return true;
        }
        return false;
    }
    // The exit status, or 128 + the signal.
    int kill(int signal) {
        ::kill(pid_, signal);
        return wait();
    }
    int wait() {
        if (waited_) return status_;
        int st = 0;
        waitpid(pid_, &st, 0);
        waited_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
    }
    std::string rest() {
        std::string all, l;
        while (line(l))
            all += l + "\n";
        return all;
    }

  private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool waited_ = false;
    int status_ = 0;
};

// studyroom-server on a SQLite store in `data`, on the given port (0: one it picks), with any
// further options.
class Server {
  public:
    Server(const fs::path& data, int port = 0, const std::vector<std::string>& options = {})
        : child_(serverArgs(data, port, options)) {
        std::string seen;
        if (!child_.waitFor("listening on", &seen)) return;
        const auto colon = seen.rfind(':');
        port_ = std::stoi(seen.substr(colon + 1));
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void kill9() { child_.kill(SIGKILL); }
    int stop() { return child_.kill(SIGTERM); }

  private:
    static std::vector<std::string> serverArgs(const fs::path& data, int port,
                                               const std::vector<std::string>& options) {
        std::vector<std::string> args = {STUDYROOM_SERVER_BINARY,
                                         "--data",
                                         data.string(),
                                         "--quiet",
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port),
                                         "--game-data",
                                         STUDYROOM_GAME_DATA_DIR};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }
    Child child_;
    int port_ = 0;
};

// The headless game on its own data folder, running a script, pointed at a service, on a device
// in the given language.
inline std::vector<std::string> gameArgs(const fs::path& data, const fs::path& script,
                                         const std::string& url, const std::string& lang = "en") {
    return {
        STUDYROOM_BINARY, "--headless", "--seed",        "7",         "--lang", lang, "--data-dir",
        data.string(),    "--script",   script.string(), "--service", url};
}

struct GameRun {
    int status = 0;
    std::string output;
};

inline GameRun runGame(const fs::path& data, const fs::path& script, const std::string& url,
                       const std::string& lang = "en") {
    Child game(gameArgs(data, script, url, lang));
    GameRun r;
    r.output = game.rest();
    r.status = game.wait();
    return r;
}

inline fs::path writeScript(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    return path;
}

}  // namespace service_processes
