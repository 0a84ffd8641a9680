// Endless-day scores that come with their recorded day: the service deals the seed, plays the
// day again and keeps the score only when the day plays to it. Days are recorded here by the
// game's own recorder, then sent to the real program on both stores.
#include "service_fixture.h"

#include "app/session/replay_day.h"
#include "game/register_game.h"
#include "replay/format.h"
#include "rules/stage_numbers.h"
#include "tests/replay_days/record_day.h"

namespace {

constexpr std::int64_t kDealtAt = 1797811200;  // Monday 2026-12-21 00:00:00 UTC
constexpr std::int64_t kDaySteps = 3000;       // fifty seconds of the endless day at most

// Seconds a recorded day lasted, rounded up: a score sent this long after its seed is on time.
std::int64_t secondsOf(const replay::Replay& day) {
    return static_cast<std::int64_t>(static_cast<double>(day.outcome.steps) * day.step) + 1;
}

// The same day with one input a step later, where that changes how it ends: an edit a
// cheater might try. Empty when no early input's move shows (the recording is then too tame).
std::optional<replay::Replay> movedByOneStep(const replay::Replay& day) {
    for (std::size_t i = 0; i < day.inputs.size() && i < 200; ++i) {
        if (i + 1 < day.inputs.size() && day.inputs[i + 1].step <= day.inputs[i].step + 1) continue;
        replay::Replay moved = day;
        moved.inputs[i].step += 1;
        app::DayCheck check = app::replayDay(moved, STUDYROOM_SOURCE_DATA_DIR, game::registerGame);
        if (check.verdict == app::DayCheck::Verdict::Differs) return moved;
    }
    return std::nullopt;
}

}  // namespace

class VerifiedScores : public ServiceTest {
  protected:
    struct Dealt {
        std::string ticket;
        std::uint64_t seed = 0;
    };
    Dealt deal(const TestPlayer& p) {
        Answer t = post("/v1/tickets", {{"leaderboard", kBoard}}, p.token, kDealtAt);
        EXPECT_EQ(t.status, 201) << t.raw;
        EXPECT_EQ(t.body["expires"].get<std::int64_t>() > kDealtAt, true) << t.raw;
        return {t.body.value("ticket", ""), t.body.value("seed", std::uint64_t{0})};
    }
    // A seed dealt and a day played on it that scores and goes through several inputs (a
    // day caught in its first second shows nothing), and that `suits` the case at hand. The
    // seeds are the service's, so up to a few are drawn.
    using Suits = std::function<bool(const replay::Replay&)>;
    std::pair<Dealt, replay::Replay> dealDay(const TestPlayer& p, const Suits& suits = {}) {
        for (int tries = 0;; ++tries) {
            Dealt d = deal(p);
            replay::Replay day = replay_days::recordDay(rules::kEndlessStage, d.seed, kDaySteps);
            bool lively = day.outcome.score > 0 && day.inputs.size() >= 10;
            if ((lively && (!suits || suits(day))) || tries == 50) return {d, day};
        }
    }
    Answer submit(const TestPlayer& p, const std::string& id, std::int64_t score,
                  const std::string& ticket, const std::string& replayText, std::int64_t at) {
        return post("/v1/scores",
                    {{"id", id},
                     {"leaderboard", kBoard},
                     {"score", score},
                     {"ticket", ticket},
                     {"replay", replayText}},
                    p.token, at);
    }
};

TEST_P(VerifiedScores, AGenuineDayIsKeptAndItsSeedServesOnce) {
    TestPlayer p = signUp("Honest");
    auto [d, day] = dealDay(p);
    ASSERT_GT(day.outcome.score, 0);
    std::string text = replay::writeReplay(day);
    const std::int64_t at = kDealtAt + secondsOf(day);

    Answer a = submit(p, "day-1", day.outcome.score, d.ticket, text, at);
    ASSERT_EQ(a.status, 200) << a.raw;
    EXPECT_EQ(a.body["verified"], true);
    EXPECT_EQ(a.body["newBest"]["all"], true);
    // A retry of the same report gets its first answer, not a refusal of the used seed.
    Answer again = submit(p, "day-1", day.outcome.score, d.ticket, text, at + 5);
    EXPECT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.raw, a.raw);

    Answer board = get("/v1/leaderboards/" + kBoard + "?span=all", "", at);
    ASSERT_EQ(board.status, 200) << board.raw;
    ASSERT_EQ(board.body["rows"].size(), 1u) << board.raw;
    EXPECT_EQ(board.body["rows"][0]["player"], p.id);
    EXPECT_EQ(board.body["rows"][0]["score"], day.outcome.score);
    // The row carries its day, as it was sent; a plain score carries none.
    ASSERT_TRUE(board.body["rows"][0].contains("replay")) << board.raw;
    Answer kept = get(board.body["rows"][0]["replay"].get<std::string>());
    EXPECT_EQ(kept.status, 200);
    EXPECT_EQ(kept.raw, text);
    TestPlayer plain = signUp("Plain");
    ASSERT_EQ(score(plain, "p", 1, at).status, 200);
    Answer both = get("/v1/leaderboards/" + kBoard + "?span=all", "", at);
    ASSERT_EQ(both.body["rows"].size(), 2u) << both.raw;
    EXPECT_FALSE(both.body["rows"][1].contains("replay")) << both.raw;
    EXPECT_EQ(get("/v1/replays/999999").status, 404);

    // The same seed under a new report id: refused, and the board unchanged.
    Answer twice = submit(p, "day-2", day.outcome.score, d.ticket, text, at + 10);
    EXPECT_EQ(twice.status, 409) << twice.raw;
    EXPECT_EQ(twice.body["field"], "ticket");
    EXPECT_EQ(get("/v1/leaderboards/" + kBoard + "?span=all", "", at).body["total"], 2);
}

TEST_P(VerifiedScores, EachForgeryIsRefusedWithItsStatusAndNothingIsKept) {
    TestPlayer p = signUp("Sly");
    TestPlayer other = signUp("Other");
    struct Case {
        const char* what;
        int status;
        const char* field;  // the part of the submission the refusal names
        // The submission made from a genuine day with seed `d`: its score, ticket, text, time.
        std::function<void(replay::Replay& day, std::int64_t& score, std::string& ticket,
                           std::string& text, std::int64_t& at)>
            forge;
        Suits suits = {};  // what the genuine day must have for the forgery to be made from it
    };
    const std::vector<Case> cases = {
        {"a higher score than the day reached", 422, "score",
         [](replay::Replay&, std::int64_t& score, std::string&, std::string&, std::int64_t&) {
             score += 1;
         }},
        {"one input moved by one step, its old score claimed", 422, "replay",
         [](replay::Replay& day, std::int64_t&, std::string&, std::string& text, std::int64_t&) {
             std::optional<replay::Replay> moved = movedByOneStep(day);
             ASSERT_TRUE(moved) << "no input of the day changes its end when moved";
             text = replay::writeReplay(*moved);
         },
         // Some seeds' days end the same whichever early input moves: another is drawn.
         [](const replay::Replay& day) { return movedByOneStep(day).has_value(); }},
        {"a seed dealt to another player", 403, "ticket",
         [&](replay::Replay&, std::int64_t&, std::string& ticket, std::string&, std::int64_t&) {
             ticket = deal(other).ticket;
         }},
        {"a ticket the service never dealt", 403, "ticket",
         [](replay::Replay&, std::int64_t&, std::string& ticket, std::string&, std::int64_t&) {
             ticket = std::string(32, 'a');
         }},
        {"a day searched for on its own seed", 403, "replay",
         [](replay::Replay& day, std::int64_t&, std::string&, std::string& text, std::int64_t&) {
             replay::Replay own = replay_days::recordDay(rules::kEndlessStage, 12345, kDaySteps);
             own.outcome.score = day.outcome.score;
             text = replay::writeReplay(own);
         }},
        {"a truncated file", 400, "replay",
         [](replay::Replay&, std::int64_t&, std::string&, std::string& text, std::int64_t&) {
             text = text.substr(0, text.size() / 2);
         }},
        {"another version of the game", 426, "replay",
         [](replay::Replay& day, std::int64_t&, std::string&, std::string& text, std::int64_t&) {
             day.version = "0000000000000000";
             text = replay::writeReplay(day);
         }},
        {"a story day", 400, "replay",
         [](replay::Replay& day, std::int64_t&, std::string&, std::string& text, std::int64_t&) {
             day.stage = 1;
             text = replay::writeReplay(day);
         }},
        {"sent sooner after its seed than the day lasts", 425, "replay",
         [](replay::Replay&, std::int64_t&, std::string&, std::string&, std::int64_t& at) {
             at = kDealtAt + 2;
         }},
        {"sent after its seed expired", 410, "ticket",
         [](replay::Replay&, std::int64_t&, std::string&, std::string&, std::int64_t& at) {
             at = kDealtAt + 7 * 86400;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto [d, day] = dealDay(p, c.suits);
        std::int64_t score = day.outcome.score;
        std::string ticket = d.ticket, text = replay::writeReplay(day);
        std::int64_t at = kDealtAt + secondsOf(day);
        c.forge(day, score, ticket, text, at);
        Answer a = submit(p, "forged-" + std::to_string(n++), score, ticket, text, at);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.raw;
        EXPECT_EQ(a.body.value("field", ""), c.field) << c.what << ": " << a.raw;
        EXPECT_FALSE(a.body.value("error", "").empty()) << c.what;
        // A refused day leaves its seed good for the genuine one.
        if (ticket == d.ticket && c.status != 410) {
            Answer genuine = submit(p, "genuine-" + std::to_string(n), day.outcome.score, d.ticket,
                                    replay::writeReplay(replay_days::recordDay(rules::kEndlessStage,
                                                                               d.seed, kDaySteps)),
                                    kDealtAt + secondsOf(day));
            EXPECT_EQ(genuine.status, 200) << c.what << ": " << genuine.raw;
        }
    }
    // Only the genuine days reached the board.
    Answer board = get("/v1/leaderboards/" + kBoard + "?span=all", "", kDealtAt + 100);
    EXPECT_EQ(board.body["total"], 1) << board.raw;
}

TEST_P(VerifiedScores, TheServiceBoundsWhatItPlaysAndMayRequireIt) {
    TestPlayer p = signUp("Bounds");
    auto [d, day] = dealDay(p);
    std::string text = replay::writeReplay(day);
    const std::int64_t at = kDealtAt + secondsOf(day);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"a replay over the size bound", {"--max-replay", "1024"}, 413},
        {"a day of more steps than allowed", {"--max-replay-steps", "100"}, 413},
    };
    for (const Case& c : cases) {
        startServer(c.args);
        Answer a = submit(p, "bounded", day.outcome.score, d.ticket, text, at);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.raw;
    }
    // Without a replay: kept as before, unless the service is told to require one.
    startServer();
    EXPECT_EQ(score(p, "plain-1", 5, at).status, 200);
    startServer({"--require-replay"});
    Answer plain = score(p, "plain-2", 5, at);
    EXPECT_EQ(plain.status, 400) << plain.raw;
    EXPECT_EQ(plain.body["field"], "replay");
    // Every other route keeps the small body limit.
    Answer big =
        send("PUT", "/v1/me/name", json{{"name", std::string(20000, 'x')}}.dump(), p.token);
    EXPECT_EQ(big.status, 413) << big.raw;
    // And the genuine day still goes through the stricter service.
    EXPECT_EQ(submit(p, "bounded", day.outcome.score, d.ticket, text, at).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, VerifiedScores, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
