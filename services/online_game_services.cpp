#include "services/online_game_services.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string_view>
#include <system_error>

namespace services {

namespace {

// A dead service is asked again after 0.5 s, then 1, 2, 4 and at most every 8 s: soon enough
// that a player who comes back online sees his reports leave within seconds.
constexpr double kFirstRetry = 0.5, kLongestRetry = 8;
constexpr int kTopRows = 5;
constexpr int kAroundRows = 1;  // above and below the player
constexpr std::size_t kShownRows = 9;
// A seed is begun on only while it has this long left: the longest day the service re-plays
// (an hour), so that no day's score arrives after its seed has expired.
constexpr std::int64_t kTicketMargin = 60 * 60;
constexpr std::size_t kTicketHex = 32;

const char* spanName(core::Span s) {
    return s == core::Span::Today ? "today" : s == core::Span::Week ? "week" : "all";
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The service's expiry times are unix seconds.
std::int64_t wallSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string playerPath(const nlohmann::json& player) {
    return player.is_string() ? player.get<std::string>() : player.dump();
}

// A path segment made of the service's identifier characters only; anything else is escaped.
std::string segment(const std::string& s) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::optional<nlohmann::json> jsonOf(const ServiceAnswer& a) {
    auto j = nlohmann::json::parse(a.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// The moment a row was set: Unix seconds, or an ISO 8601 UTC text.
std::int64_t atSeconds(const nlohmann::json& at) {
    if (at.is_number_integer()) return at.get<std::int64_t>();
    if (at.is_number()) return static_cast<std::int64_t>(at.get<double>());
    if (!at.is_string()) return 0;
    // "YYYY-MM-DD", then "THH:MM:SS" when there; whatever follows (a fraction, a zone) is UTC.
    const std::string& s = at.get_ref<const std::string&>();
    std::tm tm{};
    int* const fields[] = {&tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                           &tm.tm_hour, &tm.tm_min, &tm.tm_sec};
    const char* p = s.data();
    const char* const end = p + s.size();
    std::size_t got = 0;
    for (; got < std::size(fields); ++got) {
        if (got > 0) {
            if (p == end || *p != "--T::"[got - 1]) break;
            ++p;
        }
        const auto [next, ec] = std::from_chars(p, end, *fields[got]);
        if (ec != std::errc()) break;
        p = next;
    }
    if (got < 3) return 0;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&tm));
}

std::string errorOf(const ServiceAnswer& a) {
    auto j = jsonOf(a);
    std::string why = std::to_string(a.status);
    if (j && j->contains("error") && (*j)["error"].is_string())
        why += " " + (*j)["error"].get<std::string>();
    if (j && j->contains("field") && (*j)["field"].is_string())
        why += " (" + (*j)["field"].get<std::string>() + ")";
    return why;
}

// A board row's replay as the service links it: "/v1/replays/" and the score's number. Only
// such a path is ever fetched, so a row cannot send the game anywhere else.
bool isReplayLink(const std::string& link) {
    constexpr std::string_view kPrefix = "/v1/replays/";
    if (link.size() <= kPrefix.size() || link.size() > kPrefix.size() + 18 ||
        link.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    return std::all_of(link.begin() + static_cast<std::ptrdiff_t>(kPrefix.size()), link.end(),
                       [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Refusals that no retry will change: the report is given up, with a line in the log.
bool permanent(int status) {
    return status == 400 || status == 403 || status == 404 || status == 409 || status == 410 ||
           status == 413 || status == 422 || status == 425 || status == 426;
}

std::string fieldOf(const ServiceAnswer& a) {
    auto j = jsonOf(a);
    if (j && j->contains("field") && (*j)["field"].is_string())
        return (*j)["field"].get<std::string>();
    return {};
}

// Why the service refused a score, for the player: by its status and the part it names.
core::SharedScore::Reason refusalOf(const ServiceAnswer& a) {
    using R = core::SharedScore::Reason;
    const std::string field = fieldOf(a);
    switch (a.status) {
        case 426:
            return R::Outdated;
        case 425:
            return R::TooSoon;
        case 422:
            return R::NotItsScore;
        case 413:
            return R::TooLong;
        case 410:
            return R::TicketExpired;
        case 409:
            return field == "ticket" ? R::TicketUsed : R::Other;
        case 403:
            if (field == "ticket") return R::TicketNotOurs;
            if (field == "replay") return R::WrongSeed;
            return R::NotAllowed;
        case 400:
            return field == "replay" ? R::NotUnderstood : R::Other;
        default:
            return R::Other;
    }
}

bool isTicketId(const std::string& s) {
    return s.size() == kTicketHex &&
           s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

}  // namespace

OnlineGameServices::OnlineGameServices(core::LocalGameServices& device, core::Storage& storage,
                                       core::Log& log, std::unique_ptr<ServiceHttp> http,
                                       Clock clock)
    : device_(device),
      log_(log),
      http_(std::move(http)),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)),
      ledger_(storage, log),
      retry_(kFirstRetry, kLongestRetry) {
    // Signed in when the game last stopped: the device's sign-in says so again at start.
    if (!ledger_.reports().empty())
        log_.line("online service: " + std::to_string(ledger_.reports().size()) +
                  " reports wait to be sent");
}

void OnlineGameServices::activate(bool debugLog) {
    debugLog_ = debugLog;
    device_.activate(debugLog);
}

void OnlineGameServices::debug(const std::string& line) {
    if (debugLog_) log_.line(line);
}

void OnlineGameServices::signIn(std::function<void(bool)> done) {
    device_.signIn([this, done = std::move(done)](bool ok) {
        if (ok) signedInAs(device_.playerName());
        if (done) done(ok);
    });
}

void OnlineGameServices::signedInAs(const std::string& name) {
    // The same name on this device is the same player again; another name is a new player.
    OnlineAccount* a = ledger_.accountNamed(name);
    if (!a) a = &ledger_.addAccount(name);
    a->leaving = false;
    ledger_.setCurrent(a->local);
    ledger_.save();
}

void OnlineGameServices::signOut() {
    const bool was = device_.isActivated();
    device_.signOut();
    if (!was) return;
    if (OnlineAccount* a = ledger_.current()) a->leaving = true;
    ledger_.setCurrent("");
    ledger_.save();
}

std::string OnlineGameServices::enqueue(OnlineReport report) {
    OnlineAccount* a = ledger_.current();
    // Nothing is reported for nobody.
    if (!isSignedIn() || !a) return {};
    report.id = OnlineLedger::randomId();
    report.account = a->local;
    std::string id = report.id;
    ledger_.add(std::move(report));
    ledger_.save();
    return id;
}

void OnlineGameServices::reportProgress(const std::string& achievementId, double percent) {
    device_.reportProgress(achievementId, percent);
    if (std::isnan(percent)) return;
    if (std::isinf(percent)) percent = percent > 0 ? DBL_MAX : -DBL_MAX;
    const OnlineAccount* a = ledger_.current();
    if (!isSignedIn() || !a) return;
    // The service keeps the highest percent ever: a lower one than what is on its way adds
    // nothing.
    auto key = std::make_pair(a->local, achievementId);
    auto it = progressSent_.find(key);
    if (it != progressSent_.end() && percent <= it->second) return;
    progressSent_[key] = percent;
    OnlineReport r;
    r.kind = OnlineReport::Kind::Progress;
    r.target = achievementId;
    r.percent = percent;
    enqueue(std::move(r));
}

void OnlineGameServices::reportScore(std::int64_t score, const std::string& leaderboardId) {
    device_.reportScore(score, leaderboardId);
    newBest_.erase(leaderboardId);
    // Only a day begun on a seed the service dealt, for this board and the player still signed
    // in, goes to the shared board, once. Any other stays on this device, and the device's
    // answer is the one to show.
    const OnlineAccount* a = ledger_.current();
    const bool shared = day_.ticket && day_.ticket->leaderboard == leaderboardId && !day_.score &&
                        sharedReport_.empty() && isSignedIn() && a && a->local == day_.account;
    if (!shared) {
        toService_.erase(leaderboardId);
        // Begun on a seed, but the player is no longer the one signed in to send it for.
        if (day_.ticket && leaderboardId == day_.ticket->leaderboard && !day_.score &&
            sharedReport_.empty())
            shared_.state = core::SharedScore::State::Offline;
        log_.line("online service: the score " + std::to_string(score) +
                  " stays on this device: its day was not begun on a seed the service dealt");
        return;
    }
    toService_.insert(leaderboardId);
    OnlineReport r;
    r.kind = OnlineReport::Kind::Score;
    r.target = leaderboardId;
    r.score = score;
    r.ticket = day_.ticket->id;
    day_.score = std::move(r);
    sendDayScore();
}

void OnlineGameServices::setEndlessBoard(std::string leaderboardId) {
    endlessBoard_ = std::move(leaderboardId);
}

bool OnlineGameServices::usable(const std::optional<OnlineTicket>& t) const {
    return t && t->leaderboard == endlessBoard_ && t->expires - wallSeconds() >= kTicketMargin;
}

bool OnlineGameServices::wantsTicket() const {
    const OnlineAccount* a = ledger_.current();
    return !endlessBoard_.empty() && !ticketsStopped_ && isSignedIn() && a && !a->refused &&
           !a->token.empty() && !usable(a->ticket);
}

std::optional<std::uint64_t> OnlineGameServices::beginDay(bool endless) {
    day_ = Day{};
    shared_ = {};
    sharedReport_.clear();
    if (!endless) return std::nullopt;
    shared_.state = core::SharedScore::State::Offline;
    OnlineAccount* a = ledger_.current();
    if (!isSignedIn() || !a || a->refused || !usable(a->ticket)) {
        log_.line(
            "online service: an endless day begun without a seed from the service; its "
            "score stays on this device");
        return std::nullopt;
    }
    // Used once: out of the store before the day's first step, so that no other day (after a
    // crash either) is begun on it.
    day_.ticket = std::move(a->ticket);
    a->ticket.reset();
    day_.account = a->local;
    ledger_.save();
    shared_.state = core::SharedScore::State::Sending;
    log_.line("online service: the endless day is played on the seed the service dealt");
    return static_cast<std::uint64_t>(day_.ticket->seed);
}

void OnlineGameServices::dayRecorded(std::string replay) {
    if (!day_.ticket || day_.recorded) return;
    day_.recorded = true;
    day_.replay = std::move(replay);
    sendDayScore();
}

// The day's score is written to the store, with its ticket and replay, once both the score and
// the recording are in: the one comes in the day's last frame, the other at its end.
void OnlineGameServices::sendDayScore() {
    if (!day_.score || !day_.recorded) return;
    OnlineReport r = std::move(*day_.score);
    day_.score.reset();
    if (day_.replay.empty()) {
        // Changed from outside its inputs: no replay plays back, so the score goes without one,
        // for the service to take or refuse as it takes plain scores.
        log_.line("online service: the day cannot be played back; its score goes without replay");
        r.ticket.clear();
    } else {
        r.replay = std::move(day_.replay);
    }
    day_.replay.clear();
    sharedReport_ = enqueue(std::move(r));
    // Reported and kept while signed in; a sign-out in between leaves it on this device.
    if (sharedReport_.empty()) shared_.state = core::SharedScore::State::Offline;
}

void OnlineGameServices::sendTicketRequest(const OnlineAccount& a) {
    const std::string local = a.local;
    nlohmann::json body = {{"leaderboard", endlessBoard_}};
    request({"POST", "/v1/tickets", body.dump(), a.token},
            [this, local](const ServiceAnswer& r) { onTicketAnswer(local, r); });
}

void OnlineGameServices::onTicketAnswer(const std::string& local, const ServiceAnswer& r) {
    if (!answered(r, "seed")) return;
    OnlineAccount* a = ledger_.account(local);
    if (!a) return;
    if (r.status == 401) {
        a->token.clear();
        ledger_.save();
        return;
    }
    auto j = jsonOf(r);
    auto integer = [&](const char* k) {
        return j && j->contains(k) && (*j)[k].is_number_integer() &&
               (*j)[k].get<std::int64_t>() >= 0;
    };
    if (r.ok() && j && (*j)["ticket"].is_string() &&
        isTicketId((*j)["ticket"].get<std::string>()) && integer("seed") && integer("expires")) {
        OnlineTicket t{(*j)["ticket"].get<std::string>(), endlessBoard_,
                       (*j)["seed"].get<std::int64_t>(), (*j)["expires"].get<std::int64_t>()};
        if (!usable(t)) {
            log_.line(
                "online service: the service's seeds expire in less than a day may last; "
                "endless days are played on this device's own seeds");
            ticketsStopped_ = true;
            return;
        }
        a->ticket = std::move(t);
        ledger_.save();
        debug("online service: a seed dealt for the next endless day");
        return;
    }
    log_.line("online service: no seed dealt (" + errorOf(r) +
              "); endless days are played on this device's own seeds");
    ticketsStopped_ = true;
}

void OnlineGameServices::showLeaderboard(const std::string& leaderboardId) {
    device_.showLeaderboard(leaderboardId);
    // Every opening asks the service again.
    boards_.clear();
    tops_.clear();
    wantedBoard_.reset();
    ++answers_;
}

void OnlineGameServices::showAchievements() {
    device_.showAchievements();
    // Signed out, the service has nobody to answer for: the device's list is the list.
    wantAchievements_ = isSignedIn() && ledger_.current();
    achievementsState_ =
        wantAchievements_ ? core::ServiceState::Waiting : core::ServiceState::Answered;
    ++answers_;
}

core::BoardAnswer OnlineGameServices::board(const std::string& leaderboardId, core::Span span) {
    const auto key = std::make_pair(leaderboardId, static_cast<int>(span));
    auto it = boards_.find(key);
    if (it != boards_.end()) return it->second;
    if (!wantedBoard_ || wantedBoard_->leaderboard != leaderboardId || wantedBoard_->span != span) {
        wantedBoard_ = Fetch{leaderboardId, span};
        boardTop_ = true;
    }
    core::BoardAnswer waiting;
    waiting.state = reachable_ ? core::ServiceState::Waiting : core::ServiceState::Unreachable;
    return waiting;
}

std::optional<double> OnlineGameServices::serviceProgress(const std::string& achievementId) const {
    auto it = serviceProgress_.find(achievementId);
    if (it == serviceProgress_.end()) return std::nullopt;
    return it->second;
}

core::ServiceState OnlineGameServices::achievementsState() const {
    if (achievementsState_ == core::ServiceState::Waiting && !reachable_)
        return core::ServiceState::Unreachable;
    return achievementsState_;
}

std::optional<core::NewBest> OnlineGameServices::lastNewBest(
    const std::string& leaderboardId) const {
    if (!toService_.count(leaderboardId)) return device_.lastNewBest(leaderboardId);
    auto it = newBest_.find(leaderboardId);
    if (it == newBest_.end()) return std::nullopt;
    return it->second;
}

void OnlineGameServices::pump() {
    device_.pump();
    http_->poll();
    if (ledger_.unsaved() && retry_.due(now())) ledger_.flush();
    if (http_->inFlight() == 0 && retry_.due(now()) && now() >= retryNotBefore_) sendNext();
}

bool OnlineGameServices::idle() const {
    if (http_->inFlight() > 0 || ledger_.unsaved()) return false;
    const OnlineAccount* current = ledger_.current();
    if (current && isSignedIn() && !current->refused && current->token.empty()) return false;
    if (wantsTicket()) return false;
    for (const OnlineReport& r : ledger_.reports()) {
        const OnlineAccount* a = ledger_.account(r.account);
        if (a && !a->refused) return false;
    }
    for (const OnlineAccount& a : ledger_.accounts())
        if (a.leaving && !a.token.empty()) return false;
    return !wantedBoard_ && !(wantAchievements_ && current && !current->token.empty());
}

bool OnlineGameServices::sendNext() {
    OnlineAccount* current = ledger_.current();
    if (current && isSignedIn() && !current->refused && current->token.empty())
        return sendAccountStep(*current);
    // The next endless day's seed before anything else: a day never waits for it, so the sooner
    // it is in hand the fewer days are played offline.
    if (wantsTicket()) {
        sendTicketRequest(*current);
        return true;
    }
    // Reports in the order they were made; a report of an account the device no longer knows
    // has nobody to be sent for.
    std::vector<std::string> orphans;
    for (const OnlineReport& r : ledger_.reports()) {
        OnlineAccount* a = ledger_.account(r.account);
        if (!a) {
            orphans.push_back(r.id);
            continue;
        }
        if (a->refused) continue;
        if (a->token.empty()) return sendAccountStep(*a);
        sendReport(r, *a);
        return true;
    }
    for (const std::string& id : orphans) {
        log_.line("online service: report " + id + " belongs to no player; dropped");
        ledger_.remove(id);
    }
    if (!orphans.empty()) ledger_.save();
    for (OnlineAccount& a : ledger_.accounts()) {
        if (!a.leaving || a.token.empty()) continue;
        const std::string local = a.local;
        request({"DELETE", "/v1/tokens/current", "", a.token},
                [this, local](const ServiceAnswer& r) {
                    if (!answered(r, "sign-out")) return;
                    // Given back, or no longer known to the service: either way it is gone.
                    if (OnlineAccount* acc = ledger_.account(local)) {
                        acc->token.clear();
                        acc->leaving = false;
                        ledger_.save();
                    }
                });
        return true;
    }
    if (wantedBoard_) {
        sendFetch();
        return true;
    }
    if (wantAchievements_ && current && !current->token.empty()) {
        request({"GET", "/v1/me/achievements", "", current->token}, [this](const ServiceAnswer& a) {
            if (!answered(a, "achievements")) return;
            wantAchievements_ = false;
            ++answers_;
            auto j = jsonOf(a);
            if (!a.ok() || !j || !(*j)["achievements"].is_array()) {
                log_.line("online service: achievements refused: " + errorOf(a));
                achievementsState_ = core::ServiceState::Unreachable;
                return;
            }
            for (const auto& e : (*j)["achievements"])
                if (e.is_object() && e.value("achievement", nlohmann::json()).is_string() &&
                    e.value("percent", nlohmann::json()).is_number())
                    serviceProgress_[e["achievement"].get<std::string>()] =
                        e["percent"].get<double>();
            achievementsState_ = core::ServiceState::Answered;
        });
        return true;
    }
    return false;
}

bool OnlineGameServices::sendAccountStep(OnlineAccount& a) {
    const std::string local = a.local;
    const std::string key = ledger_.deviceKey();
    if (a.player.is_null()) {
        nlohmann::json body = {{"name", a.name}, {"deviceKey", key}};
        request({"POST", "/v1/players", body.dump(), ""},
                [this, local](const ServiceAnswer& r) { onAccountAnswer(local, true, r); });
    } else {
        nlohmann::json body = {{"deviceKey", key}};
        request(
            {"POST", "/v1/players/" + segment(playerPath(a.player)) + "/tokens", body.dump(), ""},
            [this, local](const ServiceAnswer& r) { onAccountAnswer(local, false, r); });
    }
    return true;
}

void OnlineGameServices::onAccountAnswer(const std::string& local, bool created,
                                         const ServiceAnswer& r) {
    if (!answered(r, created ? "sign-in" : "new token")) return;
    OnlineAccount* a = ledger_.account(local);
    if (!a) return;
    auto j = jsonOf(r);
    if (r.ok() && j && (*j)["token"].is_string() && !(*j)["player"].is_null()) {
        a->player = (*j)["player"];
        a->token = (*j)["token"].get<std::string>();
        ledger_.save();
        debug("online service: signed in as " + a->name);
        return;
    }
    if (!created && (r.status == 401 || r.status == 404)) {
        // The service no longer knows this player with this device: it makes a new one.
        log_.line("online service: the player of " + a->name + " is not known with this device (" +
                  errorOf(r) + "); signing in anew");
        a->player = nullptr;
        ledger_.save();
        return;
    }
    log_.line("online service: sign-in of " + a->name + " refused: " + errorOf(r));
    a->refused = true;
    ledger_.save();
}

void OnlineGameServices::sendReport(const OnlineReport& r, const OnlineAccount& a) {
    nlohmann::json body = {{"id", r.id}};
    std::string path;
    if (r.kind == OnlineReport::Kind::Score) {
        path = "/v1/scores";
        body["leaderboard"] = r.target;
        body["score"] = r.score;
        if (!r.ticket.empty()) {
            body["ticket"] = r.ticket;
            body["replay"] = r.replay;
        }
    } else {
        path = "/v1/achievements";
        body["achievement"] = r.target;
        body["percent"] = r.percent;
    }
    const std::string id = r.id, account = a.local;
    request({"POST", path, body.dump(), a.token},
            [this, id, account](const ServiceAnswer& ans) { onReportAnswer(id, account, ans); });
}

void OnlineGameServices::onReportAnswer(const std::string& reportId, const std::string& account,
                                        const ServiceAnswer& a) {
    if (!answered(a, "report")) return;
    auto it = std::find_if(ledger_.reports().begin(), ledger_.reports().end(),
                           [&](const OnlineReport& r) { return r.id == reportId; });
    if (it == ledger_.reports().end()) return;
    const OnlineReport report = *it;
    if (a.status == 401) {
        // The token is gone (signed out elsewhere, or the service forgot it): a new one first.
        if (OnlineAccount* acc = ledger_.account(account)) acc->token.clear();
        ledger_.save();
        return;
    }
    if (!a.ok() && !permanent(a.status)) {
        retry_.failed(now());
        return;
    }
    if (!a.ok()) {
        log_.line("online service: report " + reportId + " refused: " + errorOf(a));
        ledger_.remove(reportId);
        ledger_.save();
        if (reportId == sharedReport_) {
            shared_ = {core::SharedScore::State::Refused, refusalOf(a)};
            ++answers_;
        }
        return;
    }
    ledger_.remove(reportId);
    ledger_.save();
    if (reportId == sharedReport_) shared_.state = core::SharedScore::State::Accepted;
    debug("online service: report " + reportId + " acknowledged");
    if (report.kind != OnlineReport::Kind::Score) return;
    auto j = jsonOf(a);
    if (!j || !(*j)["newBest"].is_object()) return;
    const auto& nb = (*j)["newBest"];
    auto flag = [&](const char* k) { return nb.value(k, nlohmann::json()).is_boolean() && nb[k]; };
    newBest_[report.target] = {flag("today"), flag("week"), flag("all")};
    // The board's rows have changed.
    boards_.clear();
    tops_.clear();
    ++answers_;
}

void OnlineGameServices::sendFetch() {
    const Fetch f = *wantedBoard_;
    const OnlineAccount* a = ledger_.current();
    const std::string token = a && isSignedIn() ? a->token : "";
    const std::string lb = "/v1/leaderboards/" + segment(f.leaderboard);
    const bool aroundMe = !boardTop_ && !token.empty();
    std::string path =
        aroundMe ? lb + "/around-me?span=" + spanName(f.span) + "&k=" + std::to_string(kAroundRows)
                 : lb + "?span=" + spanName(f.span) + "&offset=0&limit=" + std::to_string(kTopRows);
    request({"GET", path, "", token},
            [this, f, aroundMe](const ServiceAnswer& r) { onBoardAnswer(f, aroundMe, r); });
}

void OnlineGameServices::onBoardAnswer(const Fetch& f, bool aroundMe, const ServiceAnswer& r) {
    if (!answered(r, "leaderboard")) return;
    const auto key = std::make_pair(f.leaderboard, static_cast<int>(f.span));
    const bool stillWanted =
        wantedBoard_ && wantedBoard_->leaderboard == f.leaderboard && wantedBoard_->span == f.span;
    auto j = jsonOf(r);
    if (!r.ok() || !j || !(*j)["rows"].is_array()) {
        log_.line("online service: leaderboard refused: " + errorOf(r));
        if (stillWanted) wantedBoard_.reset();
        core::BoardAnswer none;
        none.state = core::ServiceState::Unreachable;
        boards_[key] = none;
        ++answers_;
        return;
    }
    const OnlineAccount* me = ledger_.current();
    const OnlineAccount* signedIn = me && isSignedIn() && !me->token.empty() ? me : nullptr;
    if (!aroundMe && signedIn) {
        // The rows around the player next, then the two are shown together.
        tops_[key] = *j;
        if (stillWanted) boardTop_ = false;
        return;
    }
    if (stillWanted) wantedBoard_.reset();
    auto rowsOf = [&](const nlohmann::json& answer, std::vector<core::BoardRow>& out) {
        for (const auto& row : answer["rows"]) {
            if (!row.is_object() || !row.value("rank", nlohmann::json()).is_number_integer())
                continue;
            core::BoardRow b;
            b.rank = row["rank"].get<int>();
            b.player = row.value("name", nlohmann::json()).is_string()
                           ? row["name"].get<std::string>()
                           : "?";
            if (row.value("score", nlohmann::json()).is_number_integer())
                b.entry.score = row["score"].get<std::int64_t>();
            b.entry.setAt = atSeconds(row.value("at", nlohmann::json()));
            b.mine = signedIn && row.value("player", nlohmann::json()) == signedIn->player;
            const nlohmann::json link = row.value("replay", nlohmann::json());
            if (link.is_string() && isReplayLink(link.get<std::string>()))
                b.replay = link.get<std::string>();
            out.push_back(std::move(b));
        }
    };
    core::BoardAnswer answer;
    answer.state = core::ServiceState::Answered;
    std::vector<core::BoardRow> top, around;
    auto t = tops_.find(key);
    rowsOf(aroundMe && t != tops_.end() ? t->second : *j, top);
    if (top.size() > static_cast<std::size_t>(kTopRows)) top.resize(kTopRows);
    answer.rows = top;
    if (aroundMe) {
        rowsOf(*j, around);
        const auto& m = (*j)["me"];
        if (m.is_object() && m.value("rank", nlohmann::json()).is_number_integer()) {
            answer.myRank = m["rank"].get<std::int64_t>();
            answer.of = m.value("of", nlohmann::json()).is_number_integer()
                            ? m["of"].get<std::int64_t>()
                            : 0;
        }
        const int last = top.empty() ? 0 : top.back().rank;
        bool first = true;
        for (core::BoardRow& row : around) {
            if (row.rank <= last) continue;
            if (first && row.rank > last + 1) answer.rows.push_back(core::BoardRow{});
            first = false;
            if (answer.rows.size() < kShownRows) answer.rows.push_back(std::move(row));
        }
    }
    boards_[key] = std::move(answer);
    ++answers_;
}

void OnlineGameServices::fetchReplay(const std::string& link,
                                     std::function<void(const ServiceAnswer&)> done) {
    if (!isReplayLink(link)) {
        ServiceAnswer none;
        none.error = "not a replay of the service: " + link;
        done(none);
        return;
    }
    // Anyone may watch a verified day: no token goes with it.
    request({"GET", link, "", ""}, std::move(done));
}

void OnlineGameServices::request(ServiceRequest r, std::function<void(const ServiceAnswer&)> done) {
    http_->send(std::move(r), [done = std::move(done)](ServiceAnswer a) { done(a); });
}

bool OnlineGameServices::answered(const ServiceAnswer& a, const char* what) {
    const bool busy = a.status == 429 || a.status == 503;
    if (a.reached() && !busy && a.status < 500) {
        if (!reachable_) log_.line("online service: answering again");
        reachable_ = true;
        retry_.succeeded();
        return true;
    }
    if (busy && a.retryAfter > 0) retryNotBefore_ = now() + a.retryAfter;
    const bool wasReachable = reachable_;
    reachable_ = busy;  // a busy service is there, just not now
    retry_.failed(now());
    ++answers_;
    if (!wasReachable)
        debug(std::string("online service: ") + what + ": still no answer; next try in " +
              std::to_string(retry_.gap()) + " s");
    else
        log_.line(std::string("online service: ") + what + ": " +
                  (a.reached() ? errorOf(a) : "no answer (" + a.error + ")") +
                  "; the game plays on and asks again");
    return false;
}

}  // namespace services
