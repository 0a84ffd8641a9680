#include "server/api.h"

#include <charconv>
#include <chrono>

#include <nlohmann/json.hpp>

#include "core/random.h"
#include "replay/format.h"
#include "rules/stage_numbers.h"
#include "server/api_error.h"
#include "server/body_reader.h"
#include "server/crypto.h"
#include "server/player_names.h"

namespace server {

namespace {

using nlohmann::json;

constexpr std::size_t kKeyHex = 64;      // a device key or a token: 256 bits
constexpr std::size_t kPlayerHex = 32;   // a player's id: 128 random bits
constexpr std::size_t kNameBytes = 512;  // what a 16-character name can take, with room
constexpr std::size_t kIdLength = 64;
constexpr std::int64_t kLargestPage = 100;
constexpr std::int64_t kWidestAround = 50;
constexpr double kHighestPercent = 1e9;
constexpr std::size_t kTicketHex = 32;  // 128 random bits
// Seeds below 2^53, so a page's numbers carry them exactly.
constexpr std::uint64_t kSeedMask = (std::uint64_t{1} << 53) - 1;
// Days that may wait for a re-playing worker, for each worker, before more are turned away.
constexpr std::size_t kWaitingPerWorker = 2;

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

std::string lower(std::string s) {
    for (char& ch : s) {
        if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return s;
}

// A report id: 1 to 64 of A-Z a-z 0-9 _ -.
void checkReportId(const std::string& id) {
    bool ok = !id.empty() && id.size() <= kIdLength;
    for (char ch : id) {
        ok = ok && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '-');
    }
    if (!ok) throw ApiError(400, "must be 1 to 64 of A-Z, a-z, 0-9, _ and -", "id");
}

std::string deviceKeyOf(const BodyReader& body) {
    std::string key = body.text("deviceKey");
    if (!isHex(key, kKeyHex)) throw ApiError(400, "must be 64 hex digits", "deviceKey");
    return lower(key);
}

// A whole number from the query, within [lo, hi]; `fallback` when absent.
std::int64_t queryNumber(const httplib::Request& req, const char* name, std::int64_t fallback,
                         std::int64_t lo, std::int64_t hi) {
    if (!req.has_param(name)) return fallback;
    std::string v = req.get_param_value(name);
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) {
        throw ApiError(
            400, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
            name);
    }
    return n;
}

std::string spanOf(const httplib::Request& req) {
    std::string span = req.has_param("span") ? req.get_param_value("span") : "all";
    if (span != "today" && span != "week" && span != "all") {
        throw ApiError(400, "must be today, week or all", "span");
    }
    return span;
}

json rowsJson(const Board& b) {
    json rows = json::array();
    for (const BoardRow& r : b.rows) {
        rows.push_back({{"rank", r.rank},
                        {"player", r.player},
                        {"name", r.name},
                        {"score", r.score},
                        {"at", r.at}});
        if (r.verified) rows.back()["replay"] = "/v1/replays/" + std::to_string(r.seq);
    }
    return rows;
}

json signedInJson(const Player& p, const std::string& token) {
    return {{"player", p.id}, {"token", token}, {"name", p.name}};
}

json unlockedJson(const std::optional<std::int64_t>& at) {
    return at ? json(*at) : json(nullptr);
}

}  // namespace

Api::Api(Store& store, ServiceCatalogue catalogue, const ServerOptions& options)
    : store_(store),
      catalogue_(std::move(catalogue)),
      zone_(options.zone),
      testClock_(options.testClock),
      perPlayer_(options.ratePerPlayer),
      options_(options),
      checker_(std::make_unique<ReplayChecker>(options.gameDataDir, options.replayWorkers,
                                               options.replayWorkers * kWaitingPerWorker)) {}

std::int64_t Api::now(const httplib::Request& req) const {
    if (testClock_ && req.has_header("X-Test-Now")) {
        std::string v = req.get_header_value("X-Test-Now");
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec == std::errc() && end == v.data() + v.size()) return n;
        throw ApiError(400, "X-Test-Now must be unix seconds");
    }
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Player Api::signedIn(const httplib::Request& req) {
    std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.empty()) throw ApiError(401, "sign-in required");
    if (header.rfind(prefix, 0) != 0 || !isHex(header.substr(prefix.size()), kKeyHex)) {
        throw ApiError(401, "the token is not valid");
    }
    auto p = store_.playerByToken(sha256Hex(lower(header.substr(prefix.size()))));
    if (!p) throw ApiError(401, "the token is not valid");
    return *p;
}

void Api::mayReport(const Player& p) {
    if (p.blocked) throw ApiError(403, "this player's reports are refused");
    if (auto wait = perPlayer_.take(p.id)) {
        throw ApiError(429, "too many reports; try again later", "", *wait);
    }
}

BoardKey Api::boardKey(const std::string& leaderboard, const std::string& span,
                       std::int64_t t) const {
    std::int64_t period = span == "today"  ? zone_.dayStart(t)
                          : span == "week" ? zone_.weekStart(t)
                                           : 0;
    return {leaderboard, span, period};
}

void Api::createPlayer(Call& c) {
    BodyReader body(c.req.body, {{"name", FieldKind::Text, true, kNameBytes},
                                 {"deviceKey", FieldKind::Text, true, kKeyHex}});
    Player p;
    p.name = keptName(body.text("name"));
    p.deviceKeyHash = sha256Hex(deviceKeyOf(body));
    p.id = randomHex(kPlayerHex / 2);
    std::string token = randomHex(kKeyHex / 2);
    store_.createPlayer(p, sha256Hex(token), now(c.req));
    answer(c.res, 201, signedInJson(p, token));
}

void Api::signBackIn(Call& c) {
    BodyReader body(c.req.body, {{"deviceKey", FieldKind::Text, true, kKeyHex}});
    std::string keyHash = sha256Hex(deviceKeyOf(body));
    const std::string& id = c.params.at(0);
    auto p = isHex(id, kPlayerHex) ? store_.playerById(lower(id)) : std::nullopt;
    if (!p) throw ApiError(404, "no such player");
    if (!constantTimeEqual(keyHash, p->deviceKeyHash)) {
        throw ApiError(401, "this device key is not the player's", "deviceKey");
    }
    std::string token = randomHex(kKeyHex / 2);
    store_.addToken(p->id, sha256Hex(token), now(c.req));
    answer(c.res, 200, signedInJson(*p, token));
}

void Api::signOut(Call& c) {
    signedIn(c.req);
    std::string token = c.req.get_header_value("Authorization").substr(7);
    store_.removeToken(sha256Hex(lower(token)));
    c.res.status = 204;
}

void Api::me(Call& c) {
    Player p = signedIn(c.req);
    answer(c.res, 200, {{"player", p.id}, {"name", p.name}});
}

void Api::rename(Call& c) {
    Player p = signedIn(c.req);
    BodyReader body(c.req.body, {{"name", FieldKind::Text, true, kNameBytes}});
    p.name = keptName(body.text("name"));
    store_.rename(p.id, p.name);
    answer(c.res, 200, {{"player", p.id}, {"name", p.name}});
}

void Api::dealTicket(Call& c) {
    Player p = signedIn(c.req);
    BodyReader body(c.req.body, {{"leaderboard", FieldKind::Text, true, kIdLength}});
    mayReport(p);
    Ticket t;
    t.leaderboard = body.text("leaderboard");
    if (!catalogue_.isLeaderboard(t.leaderboard)) {
        throw ApiError(400, "no such leaderboard", "leaderboard");
    }
    t.id = randomHex(kTicketHex / 2);
    t.player = p.id;
    std::uint64_t seed = std::stoull(randomHex(8), nullptr, 16) & kSeedMask;
    t.seed = static_cast<std::int64_t>(seed);
    const std::int64_t at = now(c.req);
    t.dealtAt = at - options_.testTicketAge;
    t.expires = at + options_.ticketSeconds;
    store_.dealTicket(t);
    answer(c.res, 201, {{"ticket", t.id}, {"seed", t.seed}, {"expires", t.expires}});
}

void Api::verify(const Player& p, const ScorePost& post, std::int64_t t) {
    if (post.replay.size() > options_.maxReplay) {
        throw ApiError(413,
                       "the replay is larger than " + std::to_string(options_.maxReplay) + " bytes",
                       "replay");
    }
    auto ticket = isHex(post.ticket, kTicketHex) ? store_.ticket(lower(post.ticket)) : std::nullopt;
    if (!ticket || ticket->player != p.id) {
        throw ApiError(403, "this seed was not dealt to this player", "ticket");
    }
    if (ticket->used) throw ApiError(409, "this seed was used already", "ticket");
    if (t >= ticket->expires) throw ApiError(410, "this seed has expired", "ticket");
    if (ticket->leaderboard != post.leaderboard) {
        throw ApiError(400, "this seed was dealt for another leaderboard", "leaderboard");
    }
    replay::ReadResult read = replay::readReplay(post.replay);
    if (!read.replay) throw ApiError(400, "the replay is not understood: " + read.error, "replay");
    const replay::Replay& day = *read.replay;
    const bool otherVersion = options_.testGameVersion.empty()
                                  ? !replay::checkVersion(day).empty()
                                  : day.version != options_.testGameVersion;
    if (otherVersion) {
        throw ApiError(426, "the replay is of another version of the game; update the game",
                       "replay");
    }
    core::Random dealt(static_cast<std::uint64_t>(ticket->seed));
    core::Random::State want = dealt.save(), got = day.random;
    if (want.state != got.state || want.inc != (got.inc | 1u)) {
        throw ApiError(403, "the replay's seed is not the one dealt with this ticket", "replay");
    }
    if (day.stage != rules::kEndlessStage) {
        throw ApiError(400, "only an endless day's replay carries a score", "replay");
    }
    if (day.outcome.steps > options_.maxReplaySteps) {
        throw ApiError(
            413, "the replay takes more than " + std::to_string(options_.maxReplaySteps) + " steps",
            "replay");
    }
    // Whole seconds the day itself lasted: it cannot end sooner after its seed was dealt.
    auto lasted = static_cast<std::int64_t>(static_cast<double>(day.outcome.steps) * day.step);
    if (t - ticket->dealtAt < lasted) {
        throw ApiError(425, "the day arrived sooner after its seed was dealt than it lasts",
                       "replay");
    }
    if (day.outcome.score != post.score) {
        throw ApiError(422, "the score is not the replay's outcome", "score");
    }
    std::optional<app::DayCheck> check = checker_->check(day);
    if (!check)
        throw ApiError(503, "the service is busy re-playing days; try again shortly", "", 1);
    if (check->verdict != app::DayCheck::Verdict::Matches || check->replayed.score != post.score) {
        throw ApiError(422, "the replay does not play to the score claimed: " + check->message,
                       "replay");
    }
}

void Api::postScore(Call& c) {
    Player p = signedIn(c.req);
    // Only a replay earns the larger body: anything else over the small limit is refused as
    // every other route refuses it.
    const bool large = c.req.body.size() > options_.maxBody;
    std::optional<BodyReader> read;
    try {
        read.emplace(c.req.body, std::initializer_list<FieldRule>{
                                     {"id", FieldKind::Text, true, kIdLength},
                                     {"leaderboard", FieldKind::Text, true, kIdLength},
                                     {"score", FieldKind::Integer},
                                     {"ticket", FieldKind::Text, false, kIdLength},
                                     {"replay", FieldKind::Text, false, 0}});
    } catch (const ApiError&) {
        if (large) throw ApiError(413, "the body is too large");
        throw;
    }
    const BodyReader& body = *read;
    if (large && !body.has("replay")) throw ApiError(413, "the body is too large");
    mayReport(p);
    ScorePost post;
    post.player = p.id;
    post.reportId = body.text("id");
    checkReportId(post.reportId);
    post.leaderboard = body.text("leaderboard");
    if (!catalogue_.isLeaderboard(post.leaderboard)) {
        throw ApiError(400, "no such leaderboard", "leaderboard");
    }
    post.score = body.integer("score");
    if (post.score < 0) throw ApiError(400, "must not be negative", "score");
    post.at = now(c.req);
    post.dayStart = zone_.dayStart(post.at);
    post.weekStart = zone_.weekStart(post.at);
    if (body.has("ticket") != body.has("replay")) {
        throw ApiError(400, "a ticket and a replay come together",
                       body.has("ticket") ? "replay" : "ticket");
    }
    auto first = store_.answered(p.id, post.reportId);
    if (first && first->kind == "score") {
        // A retry of a score already kept: its first answer, without re-playing the day again.
        c.res.status = 200;
        c.res.set_content(first->answer, "application/json");
        return;
    }
    if (body.has("replay")) {
        post.ticket = lower(body.text("ticket"));
        post.replay = body.text("replay");
        verify(p, post, post.at);
    } else if (options_.requireReplay) {
        throw ApiError(400, "this service takes a score only with its ticket and replay", "replay");
    }
    const std::string zone = zone_.name();
    const bool verified = !post.replay.empty();
    std::pair<Answered, bool> posted;
    try {
        posted = store_.postScore(post, [&](NewBest b) {
            return json{{"id", post.reportId},
                        {"accepted", true},
                        {"newBest", {{"today", b.today}, {"week", b.week}, {"all", b.all}}},
                        {"zone", zone},
                        {"verified", verified}}
                .dump();
        });
    } catch (const TicketUsed&) {
        throw ApiError(409, "this seed was used already", "ticket");
    }
    const Answered& done = posted.first;
    if (done.kind != "score") {
        throw ApiError(409, "this report id was already used for another report", "id");
    }
    c.res.status = 200;
    c.res.set_content(done.answer, "application/json");
}

void Api::board(Call& c) {
    const std::string& lb = c.params.at(0);
    if (!catalogue_.isLeaderboard(lb)) throw ApiError(404, "no such leaderboard");
    std::string span = spanOf(c.req);
    std::int64_t offset = queryNumber(c.req, "offset", 0, 0, 1000000000);
    std::int64_t limit = queryNumber(c.req, "limit", 10, 1, kLargestPage);
    Board b = store_.top(boardKey(lb, span, now(c.req)), offset, limit);
    answer(c.res, 200,
           {{"leaderboard", lb},
            {"span", span},
            {"zone", zone_.name()},
            {"total", b.total},
            {"rows", rowsJson(b)}});
}

void Api::replayOf(Call& c) {
    const std::string& id = c.params.at(0);
    std::int64_t seq = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), seq);
    std::optional<std::string> text;
    if (ec == std::errc() && end == id.data() + id.size() && seq > 0) text = store_.replayOf(seq);
    if (!text) throw ApiError(404, "no such replay");
    c.res.status = 200;
    c.res.set_content(*text, "application/json");
}

void Api::aroundMe(Call& c) {
    Player p = signedIn(c.req);
    const std::string& lb = c.params.at(0);
    if (!catalogue_.isLeaderboard(lb)) throw ApiError(404, "no such leaderboard");
    std::string span = spanOf(c.req);
    std::int64_t k = queryNumber(c.req, "k", 5, 0, kWidestAround);
    Board b = store_.around(boardKey(lb, span, now(c.req)), p.id, k);
    json me = b.myRank ? json{{"rank", *b.myRank}, {"of", b.total}} : json(nullptr);
    answer(c.res, 200,
           {{"leaderboard", lb},
            {"span", span},
            {"zone", zone_.name()},
            {"total", b.total},
            {"rows", rowsJson(b)},
            {"me", me}});
}

void Api::postAchievement(Call& c) {
    Player p = signedIn(c.req);
    BodyReader body(c.req.body, {{"id", FieldKind::Text, true, kIdLength},
                                 {"achievement", FieldKind::Text, true, kIdLength},
                                 {"percent", FieldKind::Number}});
    mayReport(p);
    std::string id = body.text("id");
    checkReportId(id);
    std::string achievement = body.text("achievement");
    if (!catalogue_.isAchievement(achievement)) {
        throw ApiError(400, "no such achievement", "achievement");
    }
    double percent = body.number("percent");
    if (percent < 0 || percent > kHighestPercent) {
        throw ApiError(400, "must be from 0 to 1e9", "percent");
    }
    auto [done, fresh] = store_.postAchievement(
        p.id, id, achievement, percent, now(c.req), [&](const AchievementState& s) {
            return json{{"id", id},
                        {"achievement", s.achievement},
                        {"percent", s.percent},
                        {"unlockedAt", unlockedJson(s.unlockedAt)}}
                .dump();
        });
    if (done.kind != "achievement") {
        throw ApiError(409, "this report id was already used for another report", "id");
    }
    c.res.status = 200;
    c.res.set_content(done.answer, "application/json");
}

void Api::myAchievements(Call& c) {
    Player p = signedIn(c.req);
    std::vector<AchievementState> kept = store_.achievements(p.id);
    json list = json::array();
    for (const AchievementName& a : catalogue_.achievements()) {
        AchievementState s{a.id, 0.0, std::nullopt};
        for (const AchievementState& k : kept) {
            if (k.achievement == a.id) s = k;
        }
        list.push_back({{"achievement", a.id},
                        {"nameKorean", a.nameKorean},
                        {"nameEnglish", a.nameEnglish},
                        {"percent", s.percent},
                        {"unlockedAt", unlockedJson(s.unlockedAt)}});
    }
    answer(c.res, 200, {{"achievements", list}});
}

void Api::health(Call& c) {
    if (store_.healthy()) {
        answer(c.res, 200, {{"ok", true}});
    } else {
        answer(c.res, 503, {{"ok", false}, {"error", "the store does not answer"}});
    }
}

}  // namespace server
