#pragma once

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A throwaway PostgreSQL 15 cluster: initdb into a temporary folder, its server run as a child
// of the test on a free loopback port as the unprivileged `postgres` user (the tests run as
// root), stopped and removed at the end. The server dies with the test program, so a test
// killed half-way leaves no database running.
class PostgresCluster {
  public:
    bool start() {
        char templ[] = "/tmp/studyroom-pg-XXXXXX";
        if (!mkdtemp(templ)) return false;
        dir_ = templ;
        port_ = freePort();
        std::string d = dir_.string();
        std::string setup = "chown postgres " + d + " && runuser -u postgres -- " + kBin +
                            "/initdb -D " + d + "/data -A trust -U postgres -E UTF8 --no-sync >" +
                            d + "/initdb.log 2>&1";
        started_ = std::system(setup.c_str()) == 0 && resume();
        return started_;
    }

    // Stops the server (the cluster's files stay) and starts it again on the same port.
    bool pause() {
        if (pid_ <= 0) return false;
        kill(pid_, SIGQUIT);  // immediate: as a crash or a pulled cable looks to the service
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return true;
    }
    bool resume() {
        passwd* pg = getpwnam("postgres");
        if (!pg) return false;
        std::string log = dir_.string() + "/server.log", data = dir_.string() + "/data";
        std::string port = std::to_string(port_), sockets = dir_.string();
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(out, 1);
            dup2(out, 2);
            if (setgid(pg->pw_gid) != 0 || initgroups("postgres", pg->pw_gid) != 0 ||
                setuid(pg->pw_uid) != 0) {
                _exit(126);
            }
            // Set after the change of user, which would clear it.
            prctl(PR_SET_PDEATHSIG, SIGQUIT);
            if (getppid() != parent) _exit(0);
            std::string bin = std::string(kBin) + "/postgres";
            execl(bin.c_str(), "postgres", "-D", data.c_str(), "-p", port.c_str(), "-k",
                  sockets.c_str(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
                  "max_connections=200", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready when it takes connections (or given up on when it has exited).
        std::string conninfo = "host=127.0.0.1 port=" + port + " user=postgres dbname=postgres";
        for (int tries = 0; tries < 3000; ++tries) {
            if (PQping(conninfo.c_str()) == PQPING_OK) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            usleep(10000);
        }
        return false;
    }

    ~PostgresCluster() {
        if (dir_.empty()) return;
        pause();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A fresh database of its own for one test.
    std::string freshDatabase(const std::string& name) {
        std::string make = "runuser -u postgres -- " + std::string(kBin) +
                           "/createdb -h 127.0.0.1 -p " + std::to_string(port_) + " -U postgres " +
                           name;
        if (std::system(make.c_str()) != 0) return {};
        return uri(name);
    }

    std::string uri(const std::string& db) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + db;
    }

  private:
    static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";
    static int freePort() {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        int port = ntohs(a.sin_port);
        close(s);
        return port;
    }
    std::filesystem::path dir_;
    int port_ = 0;
    bool started_ = false;
    pid_t pid_ = -1;
};
