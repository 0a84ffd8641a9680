#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A throwaway PostgreSQL 15 cluster: initdb into a temporary folder, started by pg_ctl on a free
// loopback port as the unprivileged `postgres` user (the tests run as root), stopped and
// removed at the end.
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
    bool pause() { return pgCtl("-m immediate -w stop"); }
    bool resume() {
        return pgCtl("-l " + dir_.string() + "/server.log -w -o \"-p " + std::to_string(port_) +
                     " -k " + dir_.string() +
                     " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200\" start");
    }

    ~PostgresCluster() {
        if (dir_.empty()) return;
        if (started_) {
            std::string stop = "runuser -u postgres -- " + std::string(kBin) + "/pg_ctl -D " +
                               dir_.string() + "/data -m immediate -w stop >/dev/null 2>&1";
            (void)std::system(stop.c_str());
        }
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
    bool pgCtl(const std::string& what) {
        std::string command = "runuser -u postgres -- " + std::string(kBin) + "/pg_ctl -D " +
                              dir_.string() + "/data " + what + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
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
};
