#include "server/server_options.h"

#include <charconv>

namespace server {

const char* const kUsage = R"(studyroom-server: Study Room's online game service

Usage:
  studyroom-server [options]            serve the API (and the page with --site)
  studyroom-server admin [store] CMD    an operator's command on the same store

Options:
  --data DIR            the SQLite store's folder (default ./studyroom-data; one file, WAL)
  --store URI           PostgreSQL instead: postgresql://user@host:port/db
  --listen HOST:PORT    where to listen (default 127.0.0.1:8080); port 0 picks a free one
                        and prints "listening on HOST:PORT" on standard output
  --site DIR            serve the phone page's files from DIR (tools/web_build.sh's output)
  --game-data DIR       the game's data folder, for the achievement and board identifiers
  --zone ZONE           the leaderboard's days and weeks: UTC (default) or UTC+HH:MM / UTC-HH:MM
  --max-body BYTES      largest request body (default 16384); larger is answered 413
  --rate-address N      requests a minute from one address (default 600; 0: no limit)
  --rate-player N       reports a minute from one player (default 120; 0: no limit)
  --threads N           workers answering requests (default 32); a kept-alive connection
                        holds one until it has been idle for 3 seconds
  --max-connections N   connections served at once (default 256); more are answered 503
  --behind-proxy        behind a load balancer: a caller's address (for --rate-address) is
                        the last one of X-Forwarded-For, as the balancer saw it
  --max-replay BYTES    largest replay a score may carry (default 2097152); larger is 413
  --max-replay-steps N  most steps a replayed day may take (default 216000, an hour)
  --replay-workers N    threads that play submitted days again (default 2)
  --ticket-seconds N    how long a dealt seed stays good (default 21600)
  --require-replay      refuse a score that comes without its ticket and replay
  --quiet               no request log
  --test-clock          tests only: a request's X-Test-Now header (unix seconds) is its clock
  --test-ticket-age N   tests only: every seed is dealt as if N seconds ago (default 0)
  --test-game-version V tests only: take replays of game version V instead of this build's
  --help                this text

Admin commands (with --data DIR or --store URI before the command):
  find ID|NAME          the players with that id or exact name
  scores PLAYER         a player's scores, each with its number
  remove-score NUMBER   removes a score; the player's bests are rebuilt from the rest
  block PLAYER          refuses the player's reports from now on
  unblock PLAYER
)";

namespace {

bool number(const std::string& text, long long lo, long long hi, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= lo && out <= hi;
}

CommandLine failure(std::string why) {
    CommandLine c;
    c.error = std::move(why);
    return c;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    if (!args.empty() && args[0] == "admin") {
        AdminCommand admin;
        std::size_t i = 1;
        for (; i < args.size(); ++i) {
            if ((args[i] == "--data" || args[i] == "--store") && i + 1 < args.size()) {
                (args[i] == "--data" ? admin.dataDir : admin.storeUri) = args[i + 1];
                ++i;
            } else {
                break;
            }
        }
        admin.words.assign(args.begin() + static_cast<long>(i), args.end());
        if (admin.words.empty()) return failure("admin: which command? (see --help)");
        line.admin = admin;
        return line;
    }
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            line.help = true;
            return line;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--test-clock") {
            o.testClock = true;
        } else if (a == "--behind-proxy") {
            o.behindProxy = true;
        } else if (a == "--require-replay") {
            o.requireReplay = true;
        } else if (!value(v)) {
            return failure(a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a);
        } else if (a == "--test-game-version") {
            o.testGameVersion = v;
        } else if (a == "--data") {
            o.dataDir = v;
        } else if (a == "--store") {
            if (v.rfind("postgresql://", 0) != 0 && v.rfind("postgres://", 0) != 0) {
                return failure("--store takes a postgresql:// address");
            }
            o.storeUri = v;
        } else if (a == "--site") {
            o.siteDir = v;
        } else if (a == "--game-data") {
            o.gameDataDir = v;
        } else if (a == "--listen") {
            std::size_t colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 ||
                !number(v.substr(colon + 1), 0, 65535, n)) {
                return failure("--listen takes HOST:PORT, not " + v);
            }
            o.host = v.substr(0, colon);
            o.port = static_cast<int>(n);
        } else if (a == "--zone") {
            auto z = Zone::parse(v);
            if (!z) return failure("--zone takes UTC, UTC+HH:MM or UTC-HH:MM, not " + v);
            o.zone = *z;
        } else if (a == "--max-body" && number(v, 256, 64 << 20, n)) {
            o.maxBody = static_cast<std::size_t>(n);
        } else if (a == "--rate-address" && number(v, 0, 1000000000, n)) {
            o.ratePerAddress = static_cast<int>(n);
        } else if (a == "--rate-player" && number(v, 0, 1000000000, n)) {
            o.ratePerPlayer = static_cast<int>(n);
        } else if (a == "--threads" && number(v, 1, 1024, n)) {
            o.threads = static_cast<std::size_t>(n);
        } else if (a == "--max-connections" && number(v, 1, 1000000, n)) {
            o.maxConnections = static_cast<std::size_t>(n);
        } else if (a == "--max-replay" && number(v, 1024, 64 << 20, n)) {
            o.maxReplay = static_cast<std::size_t>(n);
        } else if (a == "--max-replay-steps" && number(v, 1, 100000000, n)) {
            o.maxReplaySteps = n;
        } else if (a == "--replay-workers" && number(v, 1, 256, n)) {
            o.replayWorkers = static_cast<std::size_t>(n);
        } else if (a == "--ticket-seconds" && number(v, 1, 100000000, n)) {
            o.ticketSeconds = n;
        } else if (a == "--test-ticket-age" && number(v, 0, 100000000, n)) {
            o.testTicketAge = n;
        } else if (a == "--max-body" || a == "--rate-address" || a == "--rate-player" ||
                   a == "--threads" || a == "--max-connections" || a == "--max-replay" ||
                   a == "--max-replay-steps" || a == "--replay-workers" ||
                   a == "--ticket-seconds" || a == "--test-ticket-age") {
            return failure(a + " takes a whole number in range, not " + v);
        } else {
            return failure("unknown option " + a);
        }
    }
    line.serve = o;
    return line;
}

}  // namespace server
