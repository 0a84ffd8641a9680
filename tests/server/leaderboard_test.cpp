// The leaderboard's spans, ties, pages, around-me and repeated reports, on both stores.
#include "service_fixture.h"

namespace {

// Monday 2026-12-21 00:00:00 UTC.
constexpr std::int64_t kMonday = 1797811200;
constexpr std::int64_t kDay = 86400;

// The extra path goes before the query: "all" with "/around-me" gives ".../around-me?span=all".
// The query is already open, so callers add further parameters with "&".
std::string boardPath(const std::string& span, const std::string& rest = "") {
    return "/v1/leaderboards/" + std::string("SRm7Lb64ax6vm2EWmU") + rest + "?span=" + span;
}

// Keeps the order of the rows, so comparing with a list of names checks the ranking too.
std::vector<std::string> namesOf(const Answer& a) {
    std::vector<std::string> out;
    for (const auto& r : a.body["rows"])
        out.push_back(r["name"]);
    return out;
}

}  // namespace

// One player posts seven scores at chosen moments, and each answer must say which spans the score
// leads. Equalling a best is not a new best. The 30 on Tuesday leads its day because Monday's 50
// no longer counts there, but it leads neither the week nor all time.
TEST_P(ServiceTest, NewBestsFollowTheDayAndTheWeekAtTheirEdges) {
    TestPlayer p = signUp("Edge");
    // This is Sunday at 00:00:00, the seventh day of the week. Adding kDay - 1 gives its last
    // second, and one second more is the next Monday.
    const std::int64_t sunday = kMonday + 6 * kDay;
    struct Step {
        const char* what;
        std::int64_t at, score;
        bool today, week, all;
    } steps[] = {
        {"first ever", kMonday + 10, 50, true, true, true},
        {"lower, same day", kMonday + 20, 40, false, false, false},
        {"equal, same day", kMonday + 30, 50, false, false, false},
        {"lower, next day at 00:00:00", kMonday + kDay, 30, true, false, false},
        {"Sunday 23:59:59", sunday + kDay - 1, 45, true, false, false},
        {"Monday 00:00:00 of the next week", kMonday + 7 * kDay, 20, true, true, false},
        {"higher than all", kMonday + 7 * kDay + 5, 60, true, true, true},
    };
    int n = 0;
    for (const Step& s : steps) {
        // Each step needs an id of its own, because a repeated id would bring back the first
        // answer instead of scoring.
        Answer a = score(p, "r" + std::to_string(n++), s.score, s.at);
        ASSERT_EQ(a.status, 200) << s.what << ": " << a.raw;
        EXPECT_EQ(a.body["accepted"], true);
        EXPECT_EQ(a.body["zone"], "UTC");
        EXPECT_EQ(a.body["newBest"], json({{"today", s.today}, {"week", s.week}, {"all", s.all}}))
            << s.what;
    }
    // Read on the Sunday's last second: that day's best, that week's best, the all-time best.
    struct Read {
        std::int64_t at;
        const char* span;
        std::int64_t best;
    } reads[] = {
        {sunday + kDay - 1, "today", 45},     {sunday + kDay - 1, "week", 50},
        {sunday + kDay - 1, "all", 60},       {kMonday + 7 * kDay + 9, "today", 60},
        {kMonday + 7 * kDay + 9, "week", 60},
    };
    for (const Read& r : reads) {
        Answer b = get(boardPath(r.span), "", r.at);
        ASSERT_EQ(b.status, 200) << b.raw;
        ASSERT_EQ(b.body["rows"].size(), 1u) << r.span;
        EXPECT_EQ(b.body["rows"][0]["score"], r.best) << r.span << " at " << r.at;
        EXPECT_EQ(b.body["total"], 1);
    }
    // A day with no score shows an empty board.
    EXPECT_EQ(get(boardPath("today"), "", kMonday + 3 * kDay).body["total"], 0);
}

TEST_P(ServiceTest, AnotherZoneMovesTheDaysEdge) {
    // Replaces the running server with one whose day begins nine hours before the UTC day, so
    // midnight there is 15:00 UTC.
    startServer({"--zone", "UTC+09:00"});
    TestPlayer p = signUp("Seoul");
    // 14:59:59 UTC is 23:59:59 in Seoul; a second later is the next day there.
    std::int64_t lastSecond = kMonday + 15 * 3600 - 1;
    EXPECT_EQ(score(p, "a", 10, lastSecond).body["newBest"]["today"], true);
    Answer next = score(p, "b", 5, lastSecond + 1);
    // The 5 opens Tuesday in that zone and leads the new day, but Monday's 10 is in the same week
    // and still leads the week and all time.
    EXPECT_EQ(next.body["newBest"], json({{"today", true}, {"week", false}, {"all", false}}));
    EXPECT_EQ(next.body["zone"], "UTC+09:00");
}

TEST_P(ServiceTest, TiesRankInTheOrderReachedAndPagesAndAroundMeAgree) {
    // Scores posted in this order; equal scores rank by who reached them first.
    const std::vector<std::pair<std::string, std::int64_t>> posts = {
        {"A", 30}, {"B", 50}, {"C", 30}, {"D", 70}, {"E", 30}, {"F", 10}, {"G", 50},
    };
    std::map<std::string, TestPlayer> players;
    // The clock moves on a second with every post, so the order in which equal scores were reached
    // is never in doubt.
    std::int64_t t = kMonday + 100;
    for (const auto& [name, s] : posts) {
        players[name] = signUp(name);
        ASSERT_EQ(score(players[name], "x", s, t++).status, 200);
    }
    // B improving to an equal of D later still ranks after D.
    ASSERT_EQ(score(players["B"], "y", 70, t++).status, 200);
    // B's 70 counts from when it was reached, not from B's first post, so D stays ahead. G is then
    // alone on 50, and A, C and E keep their posting order at 30.
    const std::vector<std::string> order = {"D", "B", "G", "A", "C", "E", "F"};

    Answer all = get(boardPath("all") + "&limit=100", "", t);
    ASSERT_EQ(all.status, 200) << all.raw;
    EXPECT_EQ(namesOf(all), order);
    EXPECT_EQ(all.body["total"], 7);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(all.body["rows"][i]["rank"], i + 1);

    Answer page = get(boardPath("all") + "&offset=2&limit=3", "", t);
    EXPECT_EQ(namesOf(page), (std::vector<std::string>{"G", "A", "C"}));
    // The page skips D and B, and its first row still has rank 3: ranks count from the top of the
    // board, not from the top of the page.
    EXPECT_EQ(page.body["rows"][0]["rank"], 3);

    // k is the number of neighbours asked for on each side. At an end of the board the missing
    // side is not made up from the other: D with k = 2 gets three rows, and F with k = 3 gets
    // itself and the three above. With k = 0 only the player's own row comes back.
    struct Around {
        std::string who;
        int k;
        std::vector<std::string> rows;
        int rank;
    } cases[] = {
        {"A", 1, {"G", "A", "C"}, 4}, {"C", 2, {"G", "A", "C", "E", "F"}, 5},
        {"D", 2, {"D", "B", "G"}, 1}, {"F", 3, {"A", "C", "E", "F"}, 7},
        {"E", 0, {"E"}, 6},
    };
    for (const Around& c : cases) {
        Answer a = get(boardPath("all", "/around-me") + "&k=" + std::to_string(c.k),
                       players[c.who].token, t);
        ASSERT_EQ(a.status, 200) << a.raw;
        EXPECT_EQ(namesOf(a), c.rows) << c.who;
        EXPECT_EQ(a.body["me"], json({{"rank", c.rank}, {"of", 7}})) << c.who;
        // Every row's rank is its place on the whole board.
        for (const auto& row : a.body["rows"]) {
            auto at = std::find(order.begin(), order.end(), row["name"].get<std::string>());
            EXPECT_EQ(row["rank"], at - order.begin() + 1);
        }
    }
    // A player with no score this week is on no row and has no rank.
    TestPlayer none = signUp("None");
    Answer a = get(boardPath("today", "/around-me"), none.token, t);
    // Seven others have scores that day, but without a place of their own the player gets null and
    // no rows at all, not the top of the board.
    EXPECT_EQ(a.body["me"], nullptr);
    EXPECT_TRUE(a.body["rows"].empty());
    EXPECT_EQ(get(boardPath("all", "/around-me"), "", t).status, 401);
}

TEST_P(ServiceTest, BoardQueriesOutOfRangeAreRefused) {
    // The limit runs from 1 to 100: 0 and 101 are refused, 100 is accepted. "5x" shows that the
    // whole text must be a number and not just its start. An empty field marks the query that must
    // succeed.
    struct Case {
        std::string query;
        int status;
        const char* field;
    } cases[] = {
        {"?span=month", 400, "span"},      {"?limit=0", 400, "limit"},
        {"?limit=101", 400, "limit"},      {"?limit=ten", 400, "limit"},
        {"?offset=-1", 400, "offset"},     {"?limit=5x", 400, "limit"},
        {"?span=week&limit=100", 200, ""},
    };
    for (const Case& c : cases) {
        Answer a = get("/v1/leaderboards/SRm7Lb64ax6vm2EWmU" + c.query);
        EXPECT_EQ(a.status, c.status) << c.query;
        if (c.field[0]) {
            EXPECT_EQ(a.body["field"], c.field) << c.query;
        }
    }
    // A board named in the path gives 404 when it is unknown.
    EXPECT_EQ(get("/v1/leaderboards/nope").status, 404);
}

TEST_P(ServiceTest, ARepeatedReportIdChangesNothing) {
    TestPlayer p = signUp("Again");
    TestPlayer q = signUp("Other");
    Answer first = score(p, "day-1", 40, kMonday + 5);
    ASSERT_EQ(first.status, 200);
    // The same id again, even with another score: the first answer, nothing kept.
    Answer again = score(p, "day-1", 90, kMonday + 6);
    EXPECT_EQ(again.status, 200);
    // The raw text is compared, so the repeat must bring back the stored answer in full. Had the
    // 90 been judged afresh, it would have been a new best.
    EXPECT_EQ(again.raw, first.raw);
    Answer board = get(boardPath("all"), "", kMonday + 7);
    ASSERT_EQ(board.body["rows"].size(), 1u);
    EXPECT_EQ(board.body["rows"][0]["score"], 40);
    // Another player's id space is its own.
    EXPECT_EQ(score(q, "day-1", 10, kMonday + 8).body["newBest"]["all"], true);
    // The id of a score is not an achievement's.
    Answer clash = post("/v1/achievements",
                        {{"id", "day-1"}, {"achievement", "SRm7Acm0xVQzJXtw3X"}, {"percent", 100}},
                        p.token, kMonday + 9);
    // The id is already taken by this player's score report, so using it for another kind of
    // report is a conflict and not a repeat.
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(clash.body["field"], "id");
    std::string out;
    EXPECT_EQ(admin({"scores", p.id}, out), 0);
    // The store's list of scores has a single line, so the repeated report was not recorded even
    // as a score that did not count.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST_P(ServiceTest, AchievementsKeepTheHighestAndTheMomentOfUnlocking) {
    TestPlayer p = signUp("Ach");
    const std::string pone = "SRm7ActxuUsNh6AV1i";
    // A lower percent never lowers what is kept, so 12.25 leaves 37.5. Reaching 100 sets the
    // moment of unlocking. The later 250.5 raises the percent, which is not capped at 100, but the
    // moment stays that of the third step.
    struct Step {
        double percent;
        std::int64_t at;
        double kept;
        std::optional<std::int64_t> unlocked;
    } steps[] = {
        {37.5, kMonday + 1, 37.5, std::nullopt}, {12.25, kMonday + 2, 37.5, std::nullopt},
        {100, kMonday + 3, 100, kMonday + 3},    {250.5, kMonday + 4, 250.5, kMonday + 3},
        {0, kMonday + 5, 250.5, kMonday + 3},
    };
    int n = 0;
    for (const Step& s : steps) {
        Answer a =
            post("/v1/achievements",
                 {{"id", "a" + std::to_string(n++)}, {"achievement", pone}, {"percent", s.percent}},
                 p.token, s.at);
        ASSERT_EQ(a.status, 200) << a.raw;
        EXPECT_EQ(a.body["achievement"], pone);
        EXPECT_DOUBLE_EQ(a.body["percent"].get<double>(), s.kept);
        // Both branches are wrapped in json because the two sides of a conditional need a common
        // type, and null must be comparable with a number here.
        EXPECT_EQ(a.body["unlockedAt"], s.unlocked ? json(*s.unlocked) : json(nullptr));
    }
    Answer list = get("/v1/me/achievements", p.token);
    ASSERT_EQ(list.status, 200);
    // The list holds all 18 achievements for a player whether reported or not. The ones without a
    // report show 0 percent and no unlocking moment.
    ASSERT_EQ(list.body["achievements"].size(), 18u);
    for (const auto& a : list.body["achievements"]) {
        if (a["achievement"] == pone) {
            EXPECT_EQ(a["nameEnglish"], "Became a Newtuber. Thumbs up!");
            EXPECT_EQ(a["nameKorean"], "뉴튜버로 전직했다. 몰래TV 꾸독!");
            EXPECT_DOUBLE_EQ(a["percent"].get<double>(), 250.5);
            EXPECT_EQ(a["unlockedAt"], kMonday + 3);
        } else {
            EXPECT_EQ(a["percent"], 0.0);
            EXPECT_EQ(a["unlockedAt"], nullptr);
        }
    }
    // Another player's list is untouched by this one's reports.
    TestPlayer q = signUp("Other");
    Answer theirs = get("/v1/me/achievements", q.token);
    ASSERT_EQ(theirs.body["achievements"].size(), 18u);
    for (const auto& a : theirs.body["achievements"])
        EXPECT_EQ(a["percent"], 0.0);
    // Each body has one fault and is otherwise valid, so the field named in the answer is certain.
    // A percent sent as text is refused and not converted, and an id may not contain a space.
    struct Bad {
        json body;
        const char* field;
    } bad[] = {
        {{{"id", "b1"}, {"achievement", "nope"}, {"percent", 5}}, "achievement"},
        {{{"id", "b2"}, {"achievement", pone}, {"percent", -1}}, "percent"},
        {{{"id", "b3"}, {"achievement", pone}, {"percent", "50"}}, "percent"},
        {{{"id", "bad id"}, {"achievement", pone}, {"percent", 5}}, "id"},
    };
    for (const Bad& b : bad) {
        Answer a = post("/v1/achievements", b.body, p.token);
        EXPECT_EQ(a.status, 400) << b.body.dump();
        EXPECT_EQ(a.body["field"], b.field) << b.body.dump();
    }
}

TEST_P(ServiceTest, RanksHoldAcrossEveryWidthOfScore) {
    // Scores on both sides of each 1024-wide step the board counts by, some tied, some improved
    // across a step; every rank must be the place in the plainly sorted order.
    const std::int64_t K = 1024, M = K * K, G = M * K;
    // The values sit just below, on and just above K, M and G, where a mistake in counting by
    // steps would show. K, M and 0 each appear twice, so ties are tested from the start.
    const std::vector<std::int64_t> first = {0,     1,         K - 1, K,     K + 1, 2 * K - 1,
                                             M - 1, M,         M + 1, G - 1, G,     G + 1,
                                             5 * G, 1LL << 50, K,     M,     0,     7};
    // Each pair is a player's index and the new score. Three of them create ties after the fact:
    // player 2 joins 14 at K, player 16 joins 12 at 5 * G, and player 3 joins 13 at 1LL << 50.
    const std::vector<std::pair<std::size_t, std::int64_t>> improvements = {
        {0, 3}, {1, M + 5}, {2, K}, {16, 5 * G}, {3, 1LL << 50}};
    std::vector<TestPlayer> players;
    std::vector<std::int64_t> best;
    std::int64_t t = kMonday;
    for (std::size_t i = 0; i < first.size(); ++i) {
        players.push_back(signUp("w" + std::to_string(i)));
        ASSERT_EQ(score(players[i], "a", first[i], ++t).status, 200);
        best.push_back(first[i]);
    }
    // Holds the turn at which each player reached their best. First scores take their index, 0 to
    // 17, and improvements go on from 18, so an improved score ranks after an equal one that was
    // there before.
    std::vector<std::int64_t> reached(first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        reached[i] = static_cast<std::int64_t>(i);
    std::int64_t order = static_cast<std::int64_t>(first.size());
    for (const auto& [who, s] : improvements) {
        ASSERT_EQ(score(players[who], "b", s, ++t).status, 200);
        // Mirrors the service's rule that only a higher score moves the best and the turn it was
        // reached.
        if (s > best[who]) {
            best[who] = s;
            reached[who] = order;
        }
        ++order;
    }
    // Expected: higher score first, then the one reached earlier.
    std::vector<std::size_t> sorted(first.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = i;
    // No two players share a turn, so the comparison never ends in a tie and the expected order is
    // the only one possible, even though std::sort does not keep equal elements in order.
    std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return best[a] != best[b] ? best[a] > best[b] : reached[a] < reached[b];
    });
    for (std::size_t place = 0; place < sorted.size(); ++place) {
        const TestPlayer& p = players[sorted[place]];
        // Each player asks with their own token, so the rank is worked out 18 separate times, once
        // for every place.
        Answer a = get(boardPath("all", "/around-me") + "&k=1", p.token, t);
        ASSERT_EQ(a.status, 200);
        EXPECT_EQ(a.body["me"], json({{"rank", place + 1}, {"of", first.size()}}))
            << p.name << " with " << best[sorted[place]];
    }
    // The same expected order is checked against the full listing, so the rank given to a single
    // player and the order of the rows cannot drift apart unnoticed.
    Answer all = get(boardPath("all") + "&limit=100", "", t);
    for (std::size_t place = 0; place < sorted.size(); ++place) {
        EXPECT_EQ(all.body["rows"][place]["name"], players[sorted[place]].name);
        EXPECT_EQ(all.body["rows"][place]["score"], best[sorted[place]]);
    }
}
