/*
 * Keeps players, tokens, tickets, scores, bests and achievements through SQL that both stores
 * accept. Each public call that reads or writes data borrows one connection and passes it to the
 * private helpers, so a call never waits for a second one. A posted score goes into the log, gets
 * its seq there, and then competes for the player's best of the day, the week and all time.
 * Changes to bests are also noted in a ScoreCounts, which is applied before the commit and which
 * the board reads use for totals and ranks. The seq orders equal scores throughout, the earlier
 * one ranking higher.
 */
#include "server/store.h"

#include <algorithm>

#include "server/api_error.h"
#include "server/crypto.h"
#include "server/score_counts.h"

namespace server {

namespace {

using Params = std::vector<SqlValue>;

constexpr const char* kScoreKind = "score";
constexpr const char* kAchievementKind = "achievement";

// Reads by position, so the order here and in kPlayerColumns must change together. A query that
// needs more columns adds them after these five, as playerByToken does with the hash at index 5.
Player playerOf(const SqlRow& r) {
    return Player{r.text(0), r.text(1), r.integer(2) != 0, r.text(3), r.integer(4)};
}

constexpr const char* kPlayerColumns = "p.id, p.name, p.blocked, p.device_key_hash, p.created_at";

// Fills $1 to $3 with the board, so what a caller pushes next becomes $4, $5 and $6. The order of
// those pushes has to match the numbers in its SQL.
Params keyParams(const BoardKey& key) {
    Params p;
    p.reserve(6);
    p.emplace_back(key.leaderboard);
    p.emplace_back(key.span);
    p.emplace_back(key.period);
    return p;
}

}  // namespace

std::unique_ptr<Store> Store::open(ConnectionPool::Opener opener) {
    std::unique_ptr<Store> store(new Store(std::move(opener)));
    // The schema is brought up to date before the caller gets the store, and a failure here
    // throws, so no caller holds a store with an unfinished schema.
    store->migrate();
    return store;
}

void Store::createPlayer(const Player& p, const std::string& tokenHash, std::int64_t now) {
    auto c = pool_.lend();
    // The player and the first token are kept together or not at all; otherwise a failure in
    // between would leave a player that no token leads to. Only the id, name and key hash are
    // taken from p: the row starts unblocked, with now as its creation time.
    Transaction tx(*c);
    c->query(
        "INSERT INTO players (id, name, device_key_hash, blocked, created_at) VALUES ($1, $2, $3, "
        "0, $4)",
        {p.id, p.name, p.deviceKeyHash, now});
    c->query("INSERT INTO tokens (hash, player, created_at) VALUES ($1, $2, $3)",
             {tokenHash, p.id, now});
    tx.commit();
}

std::optional<Player> Store::playerById(const std::string& id) {
    auto c = pool_.lend();
    SqlRows r =
        c->query(std::string("SELECT ") + kPlayerColumns + " FROM players p WHERE p.id = $1", {id});
    if (r.empty()) return std::nullopt;
    return playerOf(r[0]);
}

std::optional<Player> Store::playerByToken(const std::string& tokenHash) {
    auto c = pool_.lend();
    SqlRows r = c->query(std::string("SELECT ") + kPlayerColumns +
                             ", t.hash FROM tokens t JOIN players p ON p.id = t.player WHERE "
                             "t.hash = $1",
                         {tokenHash});
    // The index found the row; the kept hash is still compared in constant time.
    if (r.empty() || !constantTimeEqual(r[0].text(5), tokenHash)) return std::nullopt;
    return playerOf(r[0]);
}

void Store::addToken(const std::string& player, const std::string& tokenHash, std::int64_t now) {
    auto c = pool_.lend();
    c->query("INSERT INTO tokens (hash, player, created_at) VALUES ($1, $2, $3)",
             {tokenHash, player, now});
}

void Store::removeToken(const std::string& tokenHash) {
    auto c = pool_.lend();
    c->query("DELETE FROM tokens WHERE hash = $1", {tokenHash});
}

void Store::rename(const std::string& player, const std::string& name) {
    auto c = pool_.lend();
    c->query("UPDATE players SET name = $2 WHERE id = $1", {player, name});
}

std::optional<Answered> Store::answeredReport(SqlConnection& c, const std::string& player,
                                              const std::string& id) {
    SqlRows r =
        c.query("SELECT kind, answer FROM reports WHERE player = $1 AND id = $2", {player, id});
    if (r.empty()) return std::nullopt;
    return Answered{r[0].text(0), r[0].text(1)};
}

// Takes the report id for this report inside the transaction. When the id is already taken
// (also by a concurrent request, which PostgreSQL lets finish first), nothing is claimed.
bool Store::claimReport(SqlConnection& c, const std::string& player, const std::string& id,
                        const std::string& kind) {
    // RETURNING gives a row only when the insert really happened, which is how a taken id is told
    // from a new one. The empty answer is filled in before the same transaction commits, so other
    // connections don't see it empty.
    SqlRows r = c.query(
        "INSERT INTO reports (player, id, kind, answer) VALUES ($1, $2, $3, '') ON CONFLICT "
        "(player, id) DO NOTHING RETURNING id",
        {player, id, kind});
    return !r.empty();
}

// The player's best on the board becomes this score when it beats the kept one (or is the
// first). Equal scores keep the earlier one: the board orders ties by the order reached.
bool Store::keepBest(SqlConnection& c, const BoardKey& key, const std::string& player,
                     std::int64_t score, std::int64_t at, std::int64_t seq, ScoreCounts& counts) {
    // The first score of a player on this board needs no comparison. On a conflict nothing is
    // written and no row comes back, and the code goes on to compare.
    SqlRows inserted = c.query(
        "INSERT INTO bests (leaderboard, span, period, player, score, at, seq) VALUES ($1, $2, "
        "$3, $4, $5, $6, $7) ON CONFLICT (leaderboard, span, period, player) DO NOTHING "
        "RETURNING seq",
        {key.leaderboard, key.span, key.period, player, score, at, seq});
    if (!inserted.empty()) {
        counts.add(key, score);
        return true;
    }
    // The kept best is replaced only if it is still the one read: a concurrent report of the
    // same player that got there first is read again and compared again.
    for (;;) {
        SqlRows kept = c.query(
            "SELECT score FROM bests WHERE leaderboard = $1 AND span = $2 AND period = $3 AND "
            "player = $4",
            {key.leaderboard, key.span, key.period, player});
        if (kept.empty()) throw StoreError("a best vanished while it was being replaced");
        std::int64_t old = kept[0].integer(0);
        // With 500 kept, a new 500 stops here, so the row keeps its earlier seq and its place
        // among the ties.
        if (old >= score) return false;
        // The condition on the old score makes this a compare-and-swap. Say 300 was read and 500
        // is new, but another request has stored 400 meanwhile: no row matches, the loop reads 400
        // and tries again with that. The counts then drop 400, the value actually replaced, and
        // not 300.
        SqlRows improved = c.query(
            "UPDATE bests SET score = $5, at = $6, seq = $7 WHERE leaderboard = $1 AND span = $2 "
            "AND period = $3 AND player = $4 AND score = $8 RETURNING seq",
            {key.leaderboard, key.span, key.period, player, score, at, seq, old});
        if (!improved.empty()) {
            counts.remove(key, old);
            counts.add(key, score);
            return true;
        }
    }
}

std::optional<Answered> Store::answered(const std::string& player, const std::string& id) {
    auto c = pool_.lend();
    return answeredReport(*c, player, id);
}

void Store::dealTicket(const Ticket& t) {
    auto c = pool_.lend();
    c->query(
        "INSERT INTO tickets (id, player, leaderboard, seed, dealt_at, expires) VALUES ($1, $2, "
        "$3, $4, $5, $6)",
        {t.id, t.player, t.leaderboard, t.seed, t.dealtAt, t.expires});
}

std::optional<Ticket> Store::ticket(const std::string& id) {
    auto c = pool_.lend();
    SqlRows r = c->query(
        "SELECT id, player, leaderboard, seed, dealt_at, expires, used_at FROM tickets WHERE id = "
        "$1",
        {id});
    if (r.empty()) return std::nullopt;
    // A ticket counts as used once used_at is set; dealTicket leaves that column out of its
    // insert.
    return Ticket{r[0].text(0),    r[0].text(1),    r[0].text(2),   r[0].integer(3),
                  r[0].integer(4), r[0].integer(5), !r[0].isNull(6)};
}

std::optional<std::string> Store::replayOf(std::int64_t seq) {
    auto c = pool_.lend();
    SqlRows r = c->query("SELECT replay FROM score_replays WHERE seq = $1", {seq});
    if (r.empty()) return std::nullopt;
    return r[0].text(0);
}

std::pair<Answered, bool> Store::postScore(const ScorePost& post,
                                           const std::function<std::string(NewBest)>& answer) {
    // One connection for the whole report, so a request never holds two.
    auto c = pool_.lend();
    // A repeated report is usually answered here, before a transaction begins, so it doesn't take
    // the write lock.
    if (auto done = answeredReport(*c, post.player, post.reportId)) return {*done, false};
    Transaction tx(*c);
    if (!claimReport(*c, post.player, post.reportId, kScoreKind)) {
        // Nothing was written, so the commit only ends the transaction. The answer is read after
        // it, when the request that took the id has finished.
        tx.commit();
        auto done = answeredReport(*c, post.player, post.reportId);
        if (!done) throw StoreError("a claimed report id has no answer");
        return {*done, false};
    }
    SqlRows logged = c->query(
        "INSERT INTO scores (player, leaderboard, report, score, at, day_start, week_start) VALUES "
        "($1, $2, $3, $4, $5, $6, $7) RETURNING seq",
        {post.player, post.leaderboard, post.reportId, post.score, post.at, post.dayStart,
         post.weekStart});
    // The log's number for this score goes into the bests and beside the replay, so a board row
    // can be traced back to its score.
    std::int64_t seq = logged.at(0).integer(0);
    if (!post.ticket.empty()) {
        // The check and the marking are one statement, so of two posts with the same ticket only
        // one gets a row back. The other throws, and the rollback also frees its report id. A
        // ticket of another player matches nothing and ends the same way.
        SqlRows taken = c->query(
            "UPDATE tickets SET used_at = $3 WHERE id = $1 AND player = $2 AND used_at IS NULL "
            "RETURNING id",
            {post.ticket, post.player, post.at});
        if (taken.empty()) throw TicketUsed();  // the transaction rolls back the score
        c->query("INSERT INTO score_replays (seq, ticket, replay) VALUES ($1, $2, $3)",
                 {seq, post.ticket, post.replay});
    }
    NewBest best;
    ScoreCounts counts;
    // The three boards are judged separately. A score of 120 against bests of 100 today, 150 this
    // week and 200 overall sets only the today flag.
    best.today = keepBest(*c, {post.leaderboard, "today", post.dayStart}, post.player, post.score,
                          post.at, seq, counts);
    best.week = keepBest(*c, {post.leaderboard, "week", post.weekStart}, post.player, post.score,
                         post.at, seq, counts);
    best.all =
        keepBest(*c, {post.leaderboard, "all", 0}, post.player, post.score, post.at, seq, counts);
    // It gets the same connection inside the transaction, so what it writes there commits or rolls
    // back with the bests.
    counts.apply(*c);
    // The callback runs while the transaction is open and the connection is lent. If it throws,
    // the whole report is undone; if it called the store, the request would hold two connections.
    Answered done{kScoreKind, answer(best)};
    c->query("UPDATE reports SET answer = $3 WHERE player = $1 AND id = $2",
             {post.player, post.reportId, done.answer});
    tx.commit();
    return {done, true};
}

std::pair<Answered, bool> Store::postAchievement(
    const std::string& player, const std::string& reportId, const std::string& achievement,
    double percent, std::int64_t at,
    const std::function<std::string(const AchievementState&)>& answer) {
    // One connection for the whole report, so a request never holds two.
    auto c = pool_.lend();
    if (auto done = answeredReport(*c, player, reportId)) return {*done, false};
    Transaction tx(*c);
    if (!claimReport(*c, player, reportId, kAchievementKind)) {
        tx.commit();
        auto done = answeredReport(*c, player, reportId);
        if (!done) throw StoreError("a claimed report id has no answer");
        return {*done, false};
    }
    // One statement inserts or merges, so concurrent reports can't overwrite a higher percent with
    // a lower one. Take reports of 40, then 100 at time 900, then 60 at time 950: the row goes
    // from 40 and no unlock time to 100 and 900, and the last report leaves both as they are.
    // COALESCE keeps the first unlock time.
    SqlRows kept = c->query(
        "INSERT INTO achievements (player, achievement, percent, unlocked_at) VALUES ($1, $2, "
        "CAST($3 AS DOUBLE PRECISION), CASE WHEN CAST($3 AS DOUBLE PRECISION) >= 100 THEN "
        "CAST($4 AS BIGINT) ELSE NULL END) ON CONFLICT (player, achievement) DO UPDATE SET "
        "percent = CASE WHEN excluded.percent > achievements.percent THEN excluded.percent ELSE "
        "achievements.percent END, unlocked_at = COALESCE(achievements.unlocked_at, "
        "excluded.unlocked_at) RETURNING percent, unlocked_at",
        {player, achievement, percent, at});
    AchievementState state{achievement, kept.at(0).real(0), std::nullopt};
    // Without the check, NULL would read as 0 and a locked achievement would seem unlocked at time
    // 0.
    if (!kept[0].isNull(1)) state.unlockedAt = kept[0].integer(1);
    Answered done{kAchievementKind, answer(state)};
    c->query("UPDATE reports SET answer = $3 WHERE player = $1 AND id = $2",
             {player, reportId, done.answer});
    tx.commit();
    return {done, true};
}

std::vector<AchievementState> Store::achievements(const std::string& player) {
    auto c = pool_.lend();
    SqlRows r = c->query(
        "SELECT achievement, percent, unlocked_at FROM achievements WHERE player = $1 ORDER BY "
        "achievement",
        {player});
    std::vector<AchievementState> out;
    for (const SqlRow& row : r) {
        AchievementState s{row.text(0), row.real(1), std::nullopt};
        if (!row.isNull(2)) s.unlockedAt = row.integer(2);
        out.push_back(std::move(s));
    }
    return out;
}

// Expects player, score, at, seq and name as columns 0 to 4. The position of the verified count is
// passed in because top puts the board's total before it. Ranks stay 0 here and are set by the
// caller.
std::vector<BoardRow> Store::withNames(const SqlRows& rows, std::size_t verifiedColumn) {
    std::vector<BoardRow> out;
    for (const SqlRow& r : rows) {
        out.push_back(BoardRow{0, r.text(0), r.text(4), r.integer(1), r.integer(2), r.integer(3),
                               r.integer(verifiedColumn) != 0});
    }
    return out;
}

namespace {

// The columns of a board row, with the player's name and (1 or 0) whether its score came with
// a replay the service played.
constexpr const char* kVerified = "(SELECT COUNT(*) FROM score_replays r WHERE r.seq = b.seq)";
// Ends inside the WHERE clause with a trailing space, so callers append "AND ..." and number their
// own parameters from $4.
const std::string kRowSelect =  // NOLINT: built once from constants, never changed
    std::string("SELECT b.player, b.score, b.at, b.seq, p.name, ") + kVerified +
    " FROM bests b JOIN players p ON p.id = b.player "
    "WHERE b.leaderboard = $1 AND b.span = $2 AND b.period = $3 ";

}  // namespace

Board Store::top(const BoardKey& key, std::int64_t offset, std::int64_t limit) {
    auto c = pool_.lend();
    Board board;
    Params p = keyParams(key);
    // The limit is $4 and the offset $5, so the order of these two pushes matters.
    p.push_back(limit);
    p.push_back(offset);
    // The board's size comes beside its rows: one round trip for a page.
    SqlRows r = c->query("SELECT b.player, b.score, b.at, b.seq, p.name, " +
                             ScoreCounts::totalExpression() + ", " + kVerified +
                             " FROM bests b JOIN players p ON p.id = b.player WHERE b.leaderboard "
                             "= $1 AND b.span = $2 AND b.period = $3 ORDER BY b.score DESC, b.seq "
                             "ASC LIMIT $4 OFFSET $5",
                         p);
    // The total is repeated in each row, so the first will do. An empty page has no row to read it
    // from, though an offset past the end may still belong to a board with players, so the total
    // is then counted separately.
    board.total = r.empty() ? ScoreCounts::total(*c, key) : r[0].integer(5);
    board.rows = withNames(r, 6);
    for (std::size_t i = 0; i < board.rows.size(); ++i) {
        board.rows[i].rank = offset + static_cast<std::int64_t>(i) + 1;
    }
    return board;
}

Board Store::around(const BoardKey& key, const std::string& player, std::int64_t k) {
    auto c = pool_.lend();
    Board board;
    board.total = ScoreCounts::total(*c, key);
    Params p = keyParams(key);
    p.push_back(player);
    SqlRows mine = c->query(
        "SELECT score, seq FROM bests WHERE leaderboard = $1 AND span = $2 AND period = $3 AND "
        "player = $4",
        p);
    // A player without a best here gets the board's total but no rows and no rank.
    if (mine.empty()) return board;
    std::int64_t score = mine[0].integer(0), seq = mine[0].integer(1);
    Params q = keyParams(key);
    q.push_back(score);
    q.push_back(seq);
    // Ahead of the player: every higher score, and the equal scores reached earlier.
    SqlRows tiedEarlier = c->query(
        "SELECT COUNT(*) FROM bests WHERE leaderboard = $1 AND span = $2 AND period = $3 AND "
        "score = $4 AND seq < $5",
        q);
    // With scores 900, 700 and 700, where the player holds the later 700, one score is higher and
    // one tie came earlier, so the rank is 1 + 1 + 1 = 3.
    std::int64_t rank = ScoreCounts::ahead(*c, key, score) + tiedEarlier.at(0).integer(0) + 1;
    board.myRank = rank;

    // With k as $6 the same list serves both tie queries, above and below.
    q.push_back(k);
    // The k rows just above, nearest first: the earlier equal scores, then the higher ones.
    SqlRows above =
        c->query(kRowSelect + "AND b.score = $4 AND b.seq < $5 ORDER BY b.seq DESC LIMIT $6", q);
    if (static_cast<std::int64_t>(above.size()) < k) {
        Params h = keyParams(key);
        h.push_back(score);
        // Higher scores only fill what the ties left open: with k = 3 and one earlier tie, two
        // more are asked for. Among equal higher scores the latest seq comes first, because it
        // stands nearest to the player.
        h.push_back(k - static_cast<std::int64_t>(above.size()));
        SqlRows more =
            c->query(kRowSelect + "AND b.score > $4 ORDER BY b.score ASC, b.seq DESC LIMIT $5", h);
        above.insert(above.end(), more.begin(), more.end());
    }
    // The k rows just below, nearest first: the later equal scores, then the lower ones.
    SqlRows below =
        c->query(kRowSelect + "AND b.score = $4 AND b.seq > $5 ORDER BY b.seq ASC LIMIT $6", q);
    if (static_cast<std::int64_t>(below.size()) < k) {
        Params l = keyParams(key);
        l.push_back(score);
        l.push_back(k - static_cast<std::int64_t>(below.size()));
        SqlRows more =
            c->query(kRowSelect + "AND b.score < $4 ORDER BY b.score DESC, b.seq ASC LIMIT $5", l);
        below.insert(below.end(), more.begin(), more.end());
    }
    // The rows above were gathered nearest first and must be turned round to board order. Those
    // below already have it.
    std::reverse(above.begin(), above.end());
    SqlRows all = above;
    // p still holds the board and the player as $4, so the player's own row comes back with the
    // same columns as its neighbours.
    SqlRows me = c->query(kRowSelect + "AND b.player = $4", p);
    all.insert(all.end(), me.begin(), me.end());
    all.insert(all.end(), below.begin(), below.end());
    board.rows = withNames(all, 5);
    // At rank 5 with two rows above, the first row is rank 3 and the rest count up from there.
    // Near the top fewer than k rows exist above, so the number found is used and not k.
    std::int64_t first = rank - static_cast<std::int64_t>(above.size());
    for (std::size_t i = 0; i < board.rows.size(); ++i) {
        board.rows[i].rank = first + static_cast<std::int64_t>(i);
    }
    return board;
}

bool Store::healthy() {
    try {
        auto c = pool_.lend();
        c->query("SELECT 1");
        return true;
    } catch (const StoreError&) {
        // Failing to borrow a connection counts as unhealthy too, if it throws StoreError; other
        // exceptions pass through.
        return false;
    }
}

std::vector<Player> Store::findPlayers(const std::string& idOrName) {
    auto c = pool_.lend();
    // $1 stands in both conditions but is bound once. Several players may share a name, hence a
    // list, oldest first.
    SqlRows r = c->query(std::string("SELECT ") + kPlayerColumns +
                             " FROM players p WHERE p.id = $1 OR p.name = $1 ORDER BY p.created_at",
                         {idOrName});
    std::vector<Player> out;
    for (const SqlRow& row : r)
        out.push_back(playerOf(row));
    return out;
}

std::vector<ScoreEntry> Store::scoresOf(const std::string& player) {
    auto c = pool_.lend();
    SqlRows r = c->query(
        "SELECT seq, leaderboard, report, score, at FROM scores WHERE player = $1 ORDER BY seq",
        {player});
    std::vector<ScoreEntry> out;
    for (const SqlRow& row : r) {
        out.push_back({row.integer(0), row.text(1), row.text(2), row.integer(3), row.integer(4)});
    }
    return out;
}

bool Store::removeScore(std::int64_t seq) {
    auto c = pool_.lend();
    Transaction tx(*c);
    c->query("DELETE FROM score_replays WHERE seq = $1", {seq});
    SqlRows gone =
        c->query("DELETE FROM scores WHERE seq = $1 RETURNING player, leaderboard", {seq});
    // Leaving without a commit lets the Transaction roll back, which also undoes the replay delete
    // above.
    if (gone.empty()) return false;
    std::string player = gone[0].text(0), leaderboard = gone[0].text(1);
    // Every best of the player on this leaderboard goes, in all spans and periods, whether or not
    // the removed score held it. The rebuild below inserts without a conflict clause and relies on
    // these rows being gone.
    SqlRows dropped = c->query(
        "DELETE FROM bests WHERE player = $1 AND leaderboard = $2 RETURNING span, period, score",
        {player, leaderboard});
    ScoreCounts counts;
    for (const SqlRow& r : dropped) {
        counts.remove({leaderboard, r.text(0), r.integer(1)}, r.integer(2));
    }
    // Each period's best again from the scores that remain: the highest, the earliest of equals.
    struct SpanColumn {
        const char* span;
        const char* period;     // the score's period of the span
        const char* partition;  // what shares one best
    };
    // Column names can't be bound as parameters, so they are joined into the SQL, and only from
    // these constants. Partitioning by day_start gives one best per day: 50 and 80 on one day and
    // 60 on the next leave 80 and 60. For all time the leaderboard is the same in each selected
    // row, so one best of 80 remains, with period 0.
    for (SpanColumn s :
         {SpanColumn{"today", "day_start", "day_start"},
          SpanColumn{"week", "week_start", "week_start"}, SpanColumn{"all", "0", "leaderboard"}}) {
        SqlRows rebuilt = c->query(
            std::string(
                "INSERT INTO bests (leaderboard, span, period, player, score, at, seq) "
                "SELECT leaderboard, CAST($3 AS TEXT), period, player, score, at, seq FROM (SELECT "
                "leaderboard, ") +
                s.period + " AS period, player, score, at, seq, ROW_NUMBER() OVER (PARTITION BY " +
                s.partition +
                " ORDER BY score DESC, seq ASC) AS place FROM scores WHERE player = $1 AND "
                "leaderboard = $2) ranked WHERE place = 1 RETURNING period, score",
            {player, leaderboard, std::string(s.span)});
        for (const SqlRow& r : rebuilt)
            counts.add({leaderboard, s.span, r.integer(0)}, r.integer(1));
    }
    // Applied once after the removals and additions of all spans, and before the commit, so the
    // counts change together with the bests.
    counts.apply(*c);
    tx.commit();
    return true;
}

bool Store::setBlocked(const std::string& player, bool blocked) {
    auto c = pool_.lend();
    // RETURNING gives a row for a known player even if the flag already had this value, so false
    // means only that the id is unknown. SqlValue has no bool, hence the 1 or 0.
    SqlRows r = c->query("UPDATE players SET blocked = $2 WHERE id = $1 RETURNING id",
                         {player, std::int64_t{blocked ? 1 : 0}});
    return !r.empty();
}

}  // namespace server
