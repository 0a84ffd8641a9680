#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/connection_pool.h"

namespace server {

struct Player {
    std::string id;
    std::string name;
    bool blocked = false;
    std::string deviceKeyHash;
    std::int64_t createdAt = 0;
};

// The board a read is about: one leaderboard, one span ("today", "week", "all") and the
// span's period (the unix second it began at; 0 for all time).
struct BoardKey {
    std::string leaderboard;
    std::string span;
    std::int64_t period = 0;
};

struct BoardRow {
    std::int64_t rank = 0;
    std::string player;
    std::string name;
    std::int64_t score = 0;
    std::int64_t at = 0;
    std::int64_t seq = 0;   // the score's place in the log
    bool verified = false;  // it came with a replay the service played, kept beside it
};

struct Board {
    std::int64_t total = 0;
    std::vector<BoardRow> rows;
    std::optional<std::int64_t> myRank;  // around-me: the asking player's rank, when on it
};

struct ScorePost {
    std::string player, reportId, leaderboard;
    std::int64_t score = 0, at = 0, dayStart = 0, weekStart = 0;
    // A verified score: the ticket it used up and its replay's text, kept beside it.
    std::string ticket, replay;
};

// A seed dealt to a player for one endless day.
struct Ticket {
    std::string id, player, leaderboard;
    std::int64_t seed = 0, dealtAt = 0, expires = 0;
    bool used = false;
};

// A score's ticket was used up by another score first.
struct TicketUsed : std::runtime_error {
    TicketUsed() : std::runtime_error("the ticket was used already") {}
};

struct NewBest {
    bool today = false, week = false, all = false;
};

struct AchievementState {
    std::string achievement;
    double percent = 0;
    std::optional<std::int64_t> unlockedAt;
};

struct ScoreEntry {
    std::int64_t seq = 0;
    std::string leaderboard, reportId;
    std::int64_t score = 0, at = 0;
};

// What a report id already stands for: its kind and the answer first given.
struct Answered {
    std::string kind;
    std::string answer;
};

// The service's data on SQLite or PostgreSQL through one set of statements. Thread-safe:
// each call borrows its own connection. Every store failure throws StoreError.
class Store {
  public:
    // Opens the store and brings its schema to this program's version, creating it when
    // absent. A store whose schema is newer than this program knows throws StoreError.
    static std::unique_ptr<Store> open(ConnectionPool::Opener opener);

    static constexpr int kSchemaVersion = 2;

    void createPlayer(const Player& p, const std::string& tokenHash, std::int64_t now);
    std::optional<Player> playerById(const std::string& id);
    // The player a token's hash belongs to.
    std::optional<Player> playerByToken(const std::string& tokenHash);
    void addToken(const std::string& player, const std::string& tokenHash, std::int64_t now);
    void removeToken(const std::string& tokenHash);
    void rename(const std::string& player, const std::string& name);

    // What a report id of the player already stands for.
    std::optional<Answered> answered(const std::string& player, const std::string& id);
    void dealTicket(const Ticket& t);
    std::optional<Ticket> ticket(const std::string& id);
    // The replay kept beside a score, when it came with one.
    std::optional<std::string> replayOf(std::int64_t seq);

    // Keeps the score and the player's bests of its day, week and all time. When the player
    // already used the report id, nothing changes and the first answer comes back instead
    // (the second of the pair is false). `answer` builds the JSON answer from the bests. A
    // post with a ticket uses it up with the score, or throws TicketUsed and keeps nothing.
    std::pair<Answered, bool> postScore(const ScorePost& post,
                                        const std::function<std::string(NewBest)>& answer);
    // Keeps the highest percent; the first report at 100 or more unlocks it at `at`.
    std::pair<Answered, bool> postAchievement(
        const std::string& player, const std::string& reportId, const std::string& achievement,
        double percent, std::int64_t at,
        const std::function<std::string(const AchievementState&)>& answer);
    std::vector<AchievementState> achievements(const std::string& player);

    Board top(const BoardKey& key, std::int64_t offset, std::int64_t limit);
    Board around(const BoardKey& key, const std::string& player, std::int64_t k);

    bool healthy();

    // The operator's commands.
    std::vector<Player> findPlayers(const std::string& idOrName);
    std::vector<ScoreEntry> scoresOf(const std::string& player);
    // False when no score has that number. The player's bests are rebuilt from the rest.
    bool removeScore(std::int64_t seq);
    bool setBlocked(const std::string& player, bool blocked);

  private:
    explicit Store(ConnectionPool::Opener opener) : pool_(std::move(opener)) {}
    void migrate();
    bool claimReport(SqlConnection& c, const std::string& player, const std::string& id,
                     const std::string& kind);
    std::optional<Answered> answeredReport(SqlConnection& c, const std::string& player,
                                           const std::string& id);
    bool keepBest(SqlConnection& c, const BoardKey& key, const std::string& player,
                  std::int64_t score, std::int64_t at, std::int64_t seq, class ScoreCounts& counts);
    static std::vector<BoardRow> withNames(const SqlRows& rows, std::size_t verifiedColumn);
    ConnectionPool pool_;
};

}  // namespace server
