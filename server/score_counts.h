#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "server/sql.h"
#include "server/store.h"

namespace server {

// How many players of a board hold each score, kept at four widths (a score, 1024 scores,
// 1024² and everything from 1024³ up) so the players ahead of a score are a sum over a few
// thousand rows at most, however many the board holds: a rank costs the same at the top and at
// the millionth place.
class ScoreCounts {
  public:
    // A board gains a player with this score, or loses one.
    void add(const BoardKey& key, std::int64_t score) { change(key, score, 1); }
    void remove(const BoardKey& key, std::int64_t score) { change(key, score, -1); }

    // Writes the changes, in one order for every transaction, so two writers of the same rows
    // wait for each other and never deadlock.
    void apply(SqlConnection& c) const;

    // Players on the board with a score above `score`.
    static std::int64_t ahead(SqlConnection& c, const BoardKey& key, std::int64_t score);
    // Players on the board.
    static std::int64_t total(SqlConnection& c, const BoardKey& key);
    // The same as an expression over the board's key bound as $1, $2, $3, to read beside rows.
    static std::string totalExpression();

  private:
    void change(const BoardKey& key, std::int64_t score, int by);
    // (leaderboard, span, period, level, bucket) → players gained
    std::map<std::tuple<std::string, std::string, std::int64_t, int, std::int64_t>, std::int64_t>
        deltas_;
};

}  // namespace server
