#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// The real studyroom-server, started on a free loopback port and stopped with SIGTERM.
class ServerProcess {
  public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(); }

    // Starts the program with these arguments (and --listen 127.0.0.1:0, and --quiet unless asked);
    // false when it did not print its port. `err` is where its standard error goes.
    bool start(std::vector<std::string> args, const std::string& err = "/dev/null",
               bool quiet = true) {
        args.insert(args.begin(), {STUDYROOM_SERVER_BINARY, "--listen", "127.0.0.1:0"});
        if (quiet) args.push_back("--quiet");
        int out[2];
        if (pipe(out) != 0) return false;
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(0);
            dup2(out[1], 1);
            FILE* e = std::fopen(err.c_str(), "a");
            if (e) dup2(fileno(e), 2);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char ch;
        while (read(out[0], &ch, 1) == 1 && ch != '\n')
            line += ch;
        close(out[0]);
        std::size_t colon = line.rfind(':');
        if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
            stop();
            return false;
        }
        port_ = std::stoi(line.substr(colon + 1));
        return true;
    }

    // SIGTERM, then the exit status (or -1).
    int stop(int signal = SIGTERM) {
        if (pid_ <= 0) return -1;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int port() const { return port_; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs the program to its end (admin commands, refusals at start) and returns its exit status
// with what it printed on both outputs.
inline int runServerProgram(std::vector<std::string> args, std::string& output) {
    std::string command = std::string(STUDYROOM_SERVER_BINARY);
    for (const auto& a : args) {
        std::string quoted = "'";
        for (char c : a)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " " + quoted + "'";
    }
    command += " 2>&1";
    output.clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        output.append(buffer, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
