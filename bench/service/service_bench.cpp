// The online service under load, against the real program: score posts a second, board reads
// a second, and the around-me answer's latency with a large board while posts keep arriving.
//
//   service_bench [--store sqlite|postgresql] [--players N] [--seconds S] [--server-cpus LIST]
//
// The board is filled straight in the store (N players with a best of all time and of today),
// then studyroom-server is started on it (pinned to LIST, default one core: "0") and measured
// over loopback HTTP. On demand only: it takes minutes and a PostgreSQL cluster of its own.
#include <httplib.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/crypto.h"
#include "server/postgres_connection.h"
#include "server/sqlite_connection.h"
#include "server/store_opener.h"
#include "server/zone.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kBoard = "SRm7Lb64ax6vm2EWmU";
constexpr int kSampled = 2000;  // players with a token, who post and ask around-me

struct Options {
    std::string store = "sqlite";
    long players = 1000000;
    double seconds = 10;
    std::string serverCpus = "0";
};

std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Fills the board: players, their bests of all time and of today, the boards' sizes, and the
// tokens of the sampled players (returned).
std::vector<std::string> fill(server::SqlConnection& c, long n) {
    bool pg = c.dialect() == server::Dialect::Postgres;
    std::int64_t now = unixNow();
    std::int64_t today = server::Zone::parse("UTC")->dayStart(now);
    std::string numbers = pg ? "generate_series(0, $1 - 1) AS n(i)" : "n";
    std::string with =
        pg ? ""
           : "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $1 - 1) ";
    std::string id = pg ? "lpad(to_hex(i), 32, '0')" : "printf('%032x', i)";
    std::string score = pg ? "CAST(floor(random() * 100000) AS BIGINT)" : "abs(random()) % 100000";
    c.beginWrite();
    c.query(with + "INSERT INTO players (id, name, device_key_hash, blocked, created_at) SELECT " +
                id + ", 'player ' || i, '', 0, 0 FROM " + numbers,
            {std::int64_t{n}});
    for (auto [span, period] : {std::pair<const char*, std::int64_t>{"all", 0}, {"today", today}}) {
        c.query(with +
                    "INSERT INTO bests (leaderboard, span, period, player, score, at, seq) SELECT "
                    "$2, $3, $4, " +
                    id + ", " + score + ", $5, i + 1 FROM " + numbers,
                {std::int64_t{n}, std::string(kBoard), std::string(span), period, now});
        for (int level = 0; level < 4; ++level) {
            std::string shift = std::to_string(10 * level);
            c.query(
                "INSERT INTO score_counts (leaderboard, span, period, level, bucket, players) "
                "SELECT leaderboard, span, period, " +
                    std::to_string(level) + ", score >> " + shift +
                    ", COUNT(*) FROM bests WHERE leaderboard = $1 AND span = $2 AND period = "
                    "$3 GROUP BY leaderboard, span, period, score >> " +
                    shift,
                {std::string(kBoard), std::string(span), period});
        }
    }
    std::vector<std::string> tokens;
    for (int k = 0; k < kSampled; ++k) {
        long i = static_cast<long>(k) * (n / kSampled);
        char player[40];
        std::snprintf(player, sizeof player, "%032lx", i);
        std::string token = server::randomHex(32);
        c.query("INSERT INTO tokens (hash, player, created_at) VALUES ($1, $2, 0)",
                {server::sha256Hex(token), std::string(player)});
        tokens.push_back(token);
    }
    c.commit();
    c.query(pg ? "ANALYZE" : "ANALYZE", {});
    return tokens;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

// Runs `work` on `threads` threads, each with its own kept-alive connection, for `seconds`;
// returns how many calls answered 200.
template <typename Work>
long hammer(int port, int threads, double seconds, Work work) {
    std::atomic<long> done{0};
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            long mine = 0;
            for (long i = 0; Clock::now() < until; ++i)
                mine += work(client, t, i);
            done += mine;
        });
    }
    for (auto& th : pool)
        th.join();
    return done.load();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--store") o.store = v;
        if (a == "--players") o.players = std::stol(v);
        if (a == "--seconds") o.seconds = std::stod(v);
        if (a == "--server-cpus") o.serverCpus = v;
    }
    char templ[] = "/tmp/studyroom-bench-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    std::filesystem::path dir = templ;
    PostgresCluster cluster;
    std::vector<std::string> storeArgs;
    std::unique_ptr<server::SqlConnection> c;
    if (o.store == "postgresql") {
        if (!cluster.start()) {
            std::cerr << "the PostgreSQL cluster did not start\n";
            return 1;
        }
        std::string uri = cluster.freshDatabase("bench");
        storeArgs = {"--store", uri};
        server::openStore("", uri);
        c = std::make_unique<server::PostgresConnection>(uri);
    } else {
        storeArgs = {"--data", dir.string()};
        server::openStore(dir.string(), "");
        c = std::make_unique<server::SqliteConnection>((dir / "studyroom-service.sqlite").string());
    }
    auto t0 = Clock::now();
    std::vector<std::string> tokens = fill(*c, o.players);
    c.reset();
    std::printf("%s: %ld players on the board, filled in %.1f s\n", o.store.c_str(), o.players,
                std::chrono::duration<double>(Clock::now() - t0).count());

    ServerProcess server;
    storeArgs.insert(storeArgs.end(), {"--rate-address", "0", "--rate-player", "0", "--threads",
                                       "8", "--max-connections", "1024"});
    if (!server.start(storeArgs)) {
        std::cerr << "studyroom-server did not start\n";
        return 1;
    }
    // Pinned after the start: the whole process, every thread, on the asked cores.
    std::string pin =
        "taskset -a -p -c " + o.serverCpus + " " + std::to_string(server.pid()) + " >/dev/null";
    if (std::system(pin.c_str()) != 0) std::cerr << "could not pin the server\n";
    const int port = server.port();
    const std::string top = std::string("/v1/leaderboards/") + kBoard + "?span=all&limit=10";

    long reads = hammer(port, 8, o.seconds, [&](httplib::Client& client, int, long) {
        auto r = client.Get(top);
        return r && r->status == 200 ? 1L : 0L;
    });
    std::printf("board reads (top 10): %.0f /s on cores %s\n", reads / o.seconds,
                o.serverCpus.c_str());

    std::atomic<long> ids{0};
    auto postOne = [&](httplib::Client& client, int who) {
        httplib::Headers h = {{"Authorization", "Bearer " + tokens[who % tokens.size()]}};
        json body = {{"id", "b" + std::to_string(ids++)},
                     {"leaderboard", kBoard},
                     {"score", static_cast<std::int64_t>(ids.load() * 7919 % 100000)}};
        auto r = client.Post("/v1/scores", h, body.dump(), "application/json");
        return r && r->status == 200;
    };
    long posts = hammer(port, 8, o.seconds, [&](httplib::Client& client, int t, long i) {
        return postOne(client, static_cast<int>(t * 100003 + i)) ? 1L : 0L;
    });
    std::printf("score posts: %.0f /s\n", posts / o.seconds);

    // Around-me while 500 posts a second arrive.
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        httplib::Client client("127.0.0.1", port);
        auto next = Clock::now();
        for (int i = 0; !stop; ++i) {
            next += std::chrono::microseconds(2000);
            postOne(client, i * 31);
            std::this_thread::sleep_until(next);
        }
    });
    // One asking player at a time: the answer's own latency, not a queue's.
    std::vector<double> all;
    std::mt19937 pick(7);
    long asked = hammer(port, 1, o.seconds, [&](httplib::Client& client, int, long i) {
        const std::string& token = tokens[pick() % tokens.size()];
        auto s = Clock::now();
        auto r = client.Get(std::string("/v1/leaderboards/") + kBoard + "/around-me?span=all&k=5",
                            {{"Authorization", "Bearer " + token}});
        all.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
        (void)i;
        return r && r->status == 200 ? 1L : 0L;
    });
    stop = true;
    poster.join();
    std::printf("around-me (k=5) with 500 posts/s: %.0f /s, p50 %.2f ms, p99 %.2f ms\n",
                asked / o.seconds, percentile(all, 0.5), percentile(all, 0.99));
    server.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
