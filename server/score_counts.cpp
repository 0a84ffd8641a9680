#include "server/score_counts.h"

namespace server {

namespace {

constexpr int kLevels = 4;
constexpr int kBits = 10;  // each level's bucket holds 1024 of the level below

std::int64_t bucketOf(std::int64_t score, int level) {
    return score >> (kBits * level);
}

}  // namespace

void ScoreCounts::change(const BoardKey& key, std::int64_t score, int by) {
    for (int level = 0; level < kLevels; ++level) {
        deltas_[{key.leaderboard, key.span, key.period, level, bucketOf(score, level)}] += by;
    }
}

void ScoreCounts::apply(SqlConnection& c) const {
    for (const auto& [k, by] : deltas_) {
        if (by == 0) continue;
        const auto& [leaderboard, span, period, level, bucket] = k;
        c.query(
            "INSERT INTO score_counts (leaderboard, span, period, level, bucket, players) VALUES "
            "($1, $2, $3, $4, $5, $6) ON CONFLICT (leaderboard, span, period, level, bucket) DO "
            "UPDATE SET players = score_counts.players + excluded.players",
            {leaderboard, span, period, std::int64_t{level}, bucket, by});
    }
}

std::int64_t ScoreCounts::ahead(SqlConnection& c, const BoardKey& key, std::int64_t score) {
    // A higher score differs from this one first at exactly one level: below the top, a bucket
    // above this score's among its 1024 siblings; at the top, any bucket above.
    std::string sql;
    std::vector<SqlValue> params = {key.leaderboard, key.span, key.period};
    for (int level = 0; level < kLevels; ++level) {
        if (!sql.empty()) sql += " UNION ALL ";
        std::string n = std::to_string(params.size() + 1);
        sql +=
            "SELECT COALESCE(SUM(players), 0) FROM score_counts WHERE leaderboard = $1 AND span "
            "= $2 AND period = $3 AND level = " +
            std::to_string(level) + " AND bucket > $" + n;
        params.emplace_back(bucketOf(score, level));
        if (level + 1 < kLevels) {
            sql += " AND bucket < $" + std::to_string(params.size() + 1);
            params.emplace_back((bucketOf(score, level + 1) + 1) << kBits);
        }
    }
    std::int64_t sum = 0;
    for (const SqlRow& r : c.query(sql, params))
        sum += r.integer(0);
    return sum;
}

std::string ScoreCounts::totalExpression() {
    return "(SELECT COALESCE(SUM(players), 0) FROM score_counts WHERE leaderboard = $1 AND span = "
           "$2 AND period = $3 AND level = " +
           std::to_string(kLevels - 1) + ")";
}

std::int64_t ScoreCounts::total(SqlConnection& c, const BoardKey& key) {
    SqlRows r = c.query("SELECT " + totalExpression(), {key.leaderboard, key.span, key.period});
    return r.empty() ? 0 : r[0].integer(0);
}

}  // namespace server
