#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/zone.h"

namespace server {

struct ServerOptions {
    std::string dataDir = "studyroom-data";  // the SQLite store's folder
    std::string storeUri;                    // postgresql://… instead of SQLite
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string siteDir;  // the page's files; none served when empty
    std::string gameDataDir = STUDYROOM_SOURCE_DATA_DIR;
    Zone zone = *Zone::parse("UTC");
    std::size_t maxBody = 16 * 1024;
    int ratePerAddress = 600;  // requests a minute
    int ratePerPlayer = 120;   // reports a minute
    std::size_t threads = 32;
    std::size_t maxConnections = 256;
    bool behindProxy = false;  // the caller's address is the last of X-Forwarded-For
    bool testClock = false;    // X-Test-Now sets the clock of a request (tests only)
    bool quiet = false;        // no request log
    // Scores with their recorded day: the largest replay a score may carry, the most steps its
    // day may take, the workers that play days again, how long a dealt seed stays good, and
    // whether a score without a replay is refused.
    std::size_t maxReplay = 2u << 20;
    std::int64_t maxReplaySteps = 60LL * 60 * 60;  // an hour of 1/60 s steps
    std::size_t replayWorkers = 2;
    std::int64_t ticketSeconds = 6 * 60 * 60;
    bool requireReplay = false;
    // Tests only: every seed is dealt as if this many seconds ago, so that a headless game,
    // which plays a day faster than real time, is not refused as too soon. 0 outside tests.
    std::int64_t testTicketAge = 0;
    // Tests only: the version of the game whose replays the service takes, as a service built
    // from another version would; empty: this build's own.
    std::string testGameVersion;
};

// The arguments after "admin": the store's options and the command with its words.
struct AdminCommand {
    std::string dataDir = "studyroom-data";
    std::string storeUri;
    std::vector<std::string> words;
};

// What the command line asks for. `error` is set (and the rest unset) for a line that is not
// understood; `help` for --help.
struct CommandLine {
    std::optional<ServerOptions> serve;
    std::optional<AdminCommand> admin;
    bool help = false;
    std::string error;
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace server
