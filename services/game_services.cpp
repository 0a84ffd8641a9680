#include "services/game_services.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/number_text.h"
#include "rules/player_name.h"

namespace core {

namespace {

const char* const kAchievements = "achievements";
const char* const kScores = "scores";
const char* const kBoards = "leaderboard";
const char* const kPlayer = "player";
const char* const kNameKey = "name";
// Offered when the system account's name is no name at all.
const char* const kFallbackName = "player";

// The store has no 64-bit integer, so scores are kept as decimal text.
bool parseScore(const std::string& text, std::int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

template <class Map>
auto lookup(const Map& m, std::string_view key, typename Map::mapped_type absent) {
    auto it = m.find(key);
    return it == m.end() ? absent : it->second;
}

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void eraseLastCodePoint(std::string& s) {
    while (!s.empty() && continuationByte(s.back()))
        s.pop_back();
    if (!s.empty()) s.pop_back();
}

// A prompt's text never grows past this, whatever is typed or pasted: room for sixteen of the
// longest emoji sequences and the white space around them.
constexpr std::size_t kPromptBytes = 1024;

// What typing may put in the prompt: no control or format character, save those that only
// hold an emoji sequence together (the name rule decides at OK whether they do).
bool typeable(std::string_view codePoint) {
    if (rules::joinsEmoji(codePoint)) return true;
    // Between two letters, so that white space is judged as inside a name, not trimmed.
    const rules::NameCheck c = rules::checkPlayerName("a" + std::string(codePoint) + "a");
    return c.fault != rules::NameFault::BadCharacter && c.fault != rules::NameFault::BadEncoding;
}

// A name that has come from outside the prompt (the system account, the store), or nothing.
// One only too long is cut to its first characters.
std::optional<std::string> usableName(std::string_view raw) {
    rules::NameCheck c = rules::checkPlayerName(raw);
    if (c.ok) return c.name;
    if (c.fault == rules::NameFault::TooLong && !c.name.empty()) return c.name;
    return std::nullopt;
}

}  // namespace

GameServicesClient::~GameServicesClient() = default;

std::string percentText(double percent) {
    // Beyond the largest real there is nothing to keep but the largest real.
    if (std::isinf(percent)) percent = percent > 0 ? DBL_MAX : -DBL_MAX;
    return exactNumber(percent);
}

std::optional<double> storedPercent(const StoredValue& v) {
    if (const auto* f = std::get_if<float>(&v)) return static_cast<double>(*f);
    const auto* text = std::get_if<std::string>(&v);
    if (!text) return std::nullopt;
    return parseDecimal(*text);
}

ServicesClock ServicesClock::system() {
    return {[] {
                using namespace std::chrono;
                return static_cast<std::int64_t>(
                    duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
            },
            localDayOf};
}

LocalGameServices::LocalGameServices(Storage& storage, Log& log, std::string defaultName,
                                     ServicesClock clock)
    : storage_(storage), log_(log), clock_(std::move(clock)) {
    // The system account's name is only offered; it keeps to the same rule as a typed one.
    defaultName_ = usableName(defaultName).value_or(kFallbackName);
    load();
}

LocalGameServices::~LocalGameServices() {
    if (flush()) return;
    const std::string why = storage_.savingOffNow();
    log_.line("game services: the game closed with records not saved (" +
              (why.empty() ? std::string("the store refused them") : why) +
              "): " + unsavedRecords());
}

bool LocalGameServices::flush() {
    bool left = false;
    for (auto& [table, records] : unsaved_) {
        if (!records.empty()) save(table.c_str(), records);
        left = left || !records.empty();
    }
    if (!left) retry_.succeeded();
    return !left;
}

std::string LocalGameServices::unsavedRecords() const {
    // Each kind of record in the player's words, in the order the list gives them.
    struct Kind {
        const char* table;
        const char* one;
        const char* many;
    };
    const Kind kinds[] = {
        {kPlayer, "the chosen name", "the chosen name"},
        {kScores, "1 best score", " best scores"},
        {kBoards, "1 leaderboard row", " leaderboard rows"},
        {kAchievements, "1 achievement", " achievements"},
    };
    std::string out;
    for (const Kind& k : kinds) {
        auto it = unsaved_.find(k.table);
        if (it == unsaved_.end() || it->second.empty()) continue;
        const std::size_t n = it->second.size();
        out += out.empty() ? "" : ", ";
        out += n == 1 || k.table == kPlayer ? std::string(k.one) : std::to_string(n) + k.many;
    }
    return out;
}

void LocalGameServices::load() {
    for (const auto& e : storage_.loadAll(kAchievements))
        if (auto pct = storedPercent(e.value)) progress_[e.key] = *pct;
    for (const auto& e : storage_.loadAll(kPlayer)) {
        const auto* name = std::get_if<std::string>(&e.value);
        if (!name || e.key != kNameKey) continue;
        // A name written by hand or by an older version may break the rule; one that is only
        // too long is cut, any other is dropped and the next sign-in asks again.
        if (auto usable = usableName(*name)) {
            chosenName_ = *usable;
            if (chosenName_ != *name)
                log_.line("game services: the stored name was cut to " +
                          std::to_string(rules::kPlayerNameLength) + " characters");
        } else {
            log_.line(
                "game services: the stored name breaks the name rule; it will be asked again");
        }
    }
    for (const auto& e : storage_.loadAll(kBoards)) {
        const auto* text = std::get_if<std::string>(&e.value);
        auto key = parseBoardKey(e.key);
        auto entry = text ? parseBoardValue(*text) : std::nullopt;
        auto player = key ? usableName(key->player) : std::nullopt;
        if (player && entry) boards_[key->leaderboard].restore(key->span, *player, *entry);
    }
    std::uint64_t order = 0;
    for (const auto& [id, board] : boards_)
        order = std::max(order, board.lastOrder());
    for (auto& [id, board] : boards_)
        board.continueOrderAfter(order);
    for (const auto& e : storage_.loadAll(kScores)) {
        std::int64_t score = 0;
        const auto* text = std::get_if<std::string>(&e.value);
        if (!text || !parseScore(*text, score)) continue;
        best_[e.key] = score;
        // A best kept before the boards had players and dates becomes this player's all-time
        // entry, so that it is still shown and still has to be beaten.
        LocalBoard& board = boards_[e.key];
        if (!board.empty()) continue;
        BoardEntry old{score, 0, 0};
        board.restore(Span::AllTime, playerName(), old);
        unsaved_[kBoards].insert_or_assign(boardKey(e.key, Span::AllTime, playerName()),
                                           boardValue(old));
    }
    if (!unsaved_.empty()) save(kBoards, unsaved_[kBoards]);
}

const std::string& LocalGameServices::playerName() const {
    return chosenName_.empty() ? defaultName_ : chosenName_;
}

void LocalGameServices::activate(bool debugLog) {
    activated_ = true;
    debugLog_ = debugLog;
    debug("game services: activated for the local player");
}

void LocalGameServices::signIn(std::function<void(bool)> done) {
    ++signInsStarted_;
    pendingSignIns_.push_back(std::move(done));
    if (!chosenName_.empty() && !askAgain_) {
        signInOutcome_ = true;
        return;
    }
    if (namePromptOpen_) return;  // the open prompt answers this one too
    // After a sign-out the next player may be someone else: the name is asked again, with the
    // last one offered.
    namePromptOpen_ = true;
    promptText_ = playerName();
    promptFresh_ = true;
    promptError_ = {};
}

void LocalGameServices::typeText(std::string_view text) {
    if (!namePromptOpen_) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\b') {
            if (promptFresh_)
                promptText_.clear();
            else
                eraseLastCodePoint(promptText_);
            promptFresh_ = false;
            promptError_ = {};
        } else if (c == '\n' || c == '\r') {
            confirmNamePrompt();
            if (!namePromptOpen_) return;
        } else {
            std::size_t len = 1;
            while (i + len < text.size() && continuationByte(text[i + len]))
                ++len;
            const std::string_view codePoint = text.substr(i, len);
            i += len - 1;
            if (!typeable(codePoint)) continue;
            // The offered name goes as soon as the player types a name of his own.
            if (promptFresh_) promptText_.clear();
            promptFresh_ = false;
            promptError_ = {};
            // The cap counts what the name would keep: white space at the ends does not count,
            // and a character that joins the last one (a mark, the rest of an emoji) still fits.
            std::string typed = promptText_ + std::string(codePoint);
            if (typed.size() > kPromptBytes ||
                rules::checkPlayerName(typed).fault == rules::NameFault::TooLong)
                continue;
            promptText_ = std::move(typed);
        }
    }
}

void LocalGameServices::confirmNamePrompt() {
    if (!namePromptOpen_) return;
    rules::NameCheck check = rules::checkPlayerName(promptText_);
    if (!check.ok) {
        // The prompt stays open with the reason; what the rule trims goes from the field too.
        promptText_ = rules::trimWhiteSpace(promptText_);
        promptFresh_ = false;
        promptError_ = {check.errorKorean, check.errorEnglish};
        return;
    }
    chosenName_ = std::move(check.name);
    promptText_ = chosenName_;
    namePromptOpen_ = false;
    askAgain_ = false;
    promptError_ = {};
    unsaved_[kPlayer].insert_or_assign(kNameKey, chosenName_);
    save(kPlayer, unsaved_[kPlayer]);
    signInOutcome_ = true;
}

void LocalGameServices::cancelNamePrompt() {
    if (!namePromptOpen_) return;
    namePromptOpen_ = false;
    promptError_ = {};
    signInOutcome_ = false;
}

void LocalGameServices::signOut() {
    if (!activated_) {
        log_.line("game services: sign-out refused: the client has not been activated");
        return;
    }
    signedIn_ = false;
    askAgain_ = true;
    debug("game services: signed out");
}

void LocalGameServices::reportProgress(const std::string& achievementId, double percent) {
    ++counts_[achievementId];
    if (debugLog_) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", percent);
        debug("game services: progress " + achievementId + " " + buf);
    }
    if (std::isnan(percent)) return;
    auto it = progress_.find(achievementId);
    if (it != progress_.end() && percent <= it->second) return;
    progress_[achievementId] = percent;
    unsaved_[kAchievements].insert_or_assign(achievementId, percentText(percent));
    save(kAchievements, unsaved_[kAchievements]);
}

void LocalGameServices::reportScore(std::int64_t score, const std::string& leaderboardId) {
    ++counts_[leaderboardId];
    last_[leaderboardId] = score;
    if (debugLog_) debug("game services: score " + leaderboardId + " " + std::to_string(score));
    LocalBoard& board = boards_[leaderboardId];
    const std::string& player = playerName();
    NewBest& answer = newBest_[leaderboardId];
    answer = {};
    for (Span span : board.report(player, score, clock_.now(), clock_.dayOf)) {
        (span == Span::Today  ? answer.today
         : span == Span::Week ? answer.week
                              : answer.allTime) = true;
        unsaved_[kBoards].insert_or_assign(boardKey(leaderboardId, span, player),
                                           boardValue(*board.find(span, player)));
    }
    if (!unsaved_[kBoards].empty()) save(kBoards, unsaved_[kBoards]);
    auto it = best_.find(leaderboardId);
    if (it != best_.end() && it->second >= score) return;
    best_[leaderboardId] = score;
    unsaved_[kScores].insert_or_assign(leaderboardId, std::to_string(score));
    save(kScores, unsaved_[kScores]);
}

void LocalGameServices::showLeaderboard(const std::string& leaderboardId) {
    leaderboardRequested_ = true;
    requestedLeaderboard_ = leaderboardId;
    if (debugLog_) debug("game services: show leaderboard " + leaderboardId);
}

void LocalGameServices::showAchievements() {
    achievementsRequested_ = true;
    debug("game services: show achievements");
}

std::vector<BoardRow> LocalGameServices::leaderboardRows(std::string_view leaderboardId,
                                                         Span span) const {
    auto it = boards_.find(leaderboardId);
    if (it == boards_.end()) return {};
    return it->second.rows(span, playerName(), clock_.now(), clock_.dayOf);
}

void LocalGameServices::pump() {
    ++pumps_;
    bool pending = false;
    for (const auto& entry : unsaved_)
        pending = pending || !entry.second.empty();
    // A failing store is asked again only when the back-off says so, not on every frame.
    if (pending && retry_.due(pumps_)) {
        bool left = false;
        for (auto& [table, records] : unsaved_) {
            if (!records.empty()) save(table.c_str(), records);
            left = left || !records.empty();
        }
        if (left)
            retry_.failed(pumps_);
        else
            retry_.succeeded();
    }
    if (!signInOutcome_ || pendingSignIns_.empty()) return;
    // A callback may sign in again; that one is answered on the next pump, never re-entrantly.
    const bool ok = *signInOutcome_;
    signInOutcome_.reset();
    std::vector<std::function<void(bool)>> due;
    due.swap(pendingSignIns_);
    if (ok) {
        signedIn_ = true;
        debug("game services: signed in as " + playerName());
    } else {
        debug("game services: sign-in cancelled");
    }
    for (auto& done : due)
        if (done) done(ok);
}

double LocalGameServices::progress(std::string_view achievementId) const {
    return lookup(progress_, achievementId, -1.0);
}

std::int64_t LocalGameServices::bestScore(std::string_view leaderboardId) const {
    return lookup(best_, leaderboardId, 0);
}

std::int64_t LocalGameServices::lastScore(std::string_view leaderboardId) const {
    return lookup(last_, leaderboardId, 0);
}

std::optional<NewBest> LocalGameServices::lastNewBest(const std::string& leaderboardId) const {
    auto it = newBest_.find(leaderboardId);
    if (it == newBest_.end()) return std::nullopt;
    return it->second;
}

int LocalGameServices::reportCount(std::string_view id) const {
    return lookup(counts_, id, 0);
}

void LocalGameServices::save(const char* table, Records& unsaved) {
    std::vector<StoredEntry> entries;
    entries.reserve(unsaved.size());
    for (const auto& [id, value] : unsaved)
        entries.push_back({id, value});
    if (storage_.commit(table, entries)) {
        unsaved.clear();
        saveFailing_ = false;
        return;
    }
    // Kept for the next pump; logged once, not on every retry.
    if (!saveFailing_)
        log_.line(std::string("game services: could not save ") + table + "; will retry");
    saveFailing_ = true;
}

void LocalGameServices::debug(const std::string& text) {
    if (debugLog_) log_.line(text);
}

}  // namespace core
