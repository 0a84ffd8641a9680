// The schema, created and migrated by the program itself. Each version's statements run once,
// in one transaction with the version's row, so a store is always at a whole version.
#include <string>
#include <vector>

#include "server/api_error.h"
#include "server/store.h"

namespace server {

namespace {

// The key column of the score log: the two stores spell an increasing key differently.
std::string serialKey(Dialect d) {
    return d == Dialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY";
}

std::vector<std::string> versionOne(Dialect d) {
    return {
        "CREATE TABLE players (id TEXT PRIMARY KEY, name TEXT NOT NULL, device_key_hash TEXT NOT "
        "NULL, blocked INTEGER NOT NULL DEFAULT 0, created_at BIGINT NOT NULL)",
        "CREATE INDEX players_by_name ON players (name)",
        "CREATE TABLE tokens (hash TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players (id), "
        "created_at BIGINT NOT NULL)",
        "CREATE INDEX tokens_by_player ON tokens (player)",
        // Every report id a player used, with its kind and the answer it was first given.
        "CREATE TABLE reports (player TEXT NOT NULL REFERENCES players (id), id TEXT NOT NULL, "
        "kind TEXT NOT NULL, answer TEXT NOT NULL, PRIMARY KEY (player, id))",
        "CREATE TABLE scores (seq " + serialKey(d) +
            ", player TEXT NOT NULL REFERENCES players (id), leaderboard TEXT NOT NULL, report "
            "TEXT "
            "NOT NULL, score BIGINT NOT NULL, at BIGINT NOT NULL, day_start BIGINT NOT NULL, "
            "week_start BIGINT NOT NULL)",
        "CREATE INDEX scores_by_player ON scores (player, leaderboard)",
        // Each player's best of each period of each span; seq (the score's place in the log)
        // orders equal scores by the order they were reached.
        "CREATE TABLE bests (leaderboard TEXT NOT NULL, span TEXT NOT NULL, period BIGINT NOT "
        "NULL, "
        "player TEXT NOT NULL REFERENCES players (id), score BIGINT NOT NULL, at BIGINT NOT NULL, "
        "seq BIGINT NOT NULL, PRIMARY KEY (leaderboard, span, period, player))",
        "CREATE INDEX bests_by_rank ON bests (leaderboard, span, period, score DESC, seq)",
        // How many players of each board hold a score, at four widths (see ScoreCounts).
        "CREATE TABLE score_counts (leaderboard TEXT NOT NULL, span TEXT NOT NULL, period BIGINT "
        "NOT NULL, level INTEGER NOT NULL, bucket BIGINT NOT NULL, players BIGINT NOT NULL, "
        "PRIMARY KEY (leaderboard, span, period, level, bucket))",
        "CREATE TABLE achievements (player TEXT NOT NULL REFERENCES players (id), achievement TEXT "
        "NOT NULL, percent DOUBLE PRECISION NOT NULL, unlocked_at BIGINT, PRIMARY KEY (player, "
        "achievement))",
    };
}

// Seeds dealt for endless days, each good once until it expires, and the recorded day kept
// beside each score that came with one.
std::vector<std::string> versionTwo() {
    return {
        "CREATE TABLE tickets (id TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players (id), "
        "leaderboard TEXT NOT NULL, seed BIGINT NOT NULL, dealt_at BIGINT NOT NULL, expires "
        "BIGINT NOT NULL, used_at BIGINT)",
        "CREATE INDEX tickets_by_player ON tickets (player)",
        "CREATE TABLE score_replays (seq BIGINT PRIMARY KEY REFERENCES scores (seq), ticket TEXT "
        "NOT NULL, replay TEXT NOT NULL)",
    };
}

}  // namespace

void Store::migrate() {
    auto c = pool_.lend();
    Transaction tx(*c);
    if (c->dialect() == Dialect::Postgres) {
        // Two instances starting together on one database migrate one after the other.
        c->query("SELECT pg_advisory_xact_lock(7215030)");
    }
    c->query("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    SqlRows rows = c->query("SELECT MAX(version) FROM schema_version");
    int version = rows.empty() || rows[0].isNull(0) ? 0 : static_cast<int>(rows[0].integer(0));
    if (version > kSchemaVersion) {
        throw StoreError("the store's schema is version " + std::to_string(version) +
                         ", newer than this program knows (" + std::to_string(kSchemaVersion) +
                         "); run a newer studyroom-server");
    }
    const std::vector<std::vector<std::string>> steps = {versionOne(c->dialect()), versionTwo()};
    for (int v = version + 1; v <= kSchemaVersion; ++v) {
        for (const std::string& sql : steps[v - 1])
            c->query(sql);
        c->query("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{v}});
    }
    tx.commit();
}

}  // namespace server
